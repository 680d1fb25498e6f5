// Where the sound library's mix goes: the desktop's sound server or sound card, or the headless
// host's render on the virtual clock (to a WAV file or nowhere). The output says who drives time
// and at which rate it plays, and the library mixes accordingly.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace gyrola::device {

struct AudioSpec {
    int rate = 0;             // frames per second; 0 in a request: the output's own rate
    int channels = 2;         // interleaved 16-bit signed samples
    int bufferFrames = 1024;  // the device buffer: what the output takes at a time
};

/// Frames of sound that a clock-driven output has counted by device time `ms`: whole frames
/// only, so that consecutive advances count every frame exactly once however time is cut.
constexpr std::uint64_t FramesAt(std::uint64_t ms, int rate) {
    return ms * static_cast<std::uint64_t>(rate) / 1000;
}

// Fills `frames` frames of interleaved samples, on the thread the output's PullModel names.
using AudioPull = std::function<void(std::int16_t* out, int frames)>;

class AudioOutput {
  public:
    /// Who calls the pull, and so what the pull may do.
    enum class PullModel {
        /// Pulled on the thread that advances the device clock, for exactly the frames each
        /// advance counts (FramesAt). The pull may wait for the library's thread to mix them:
        /// nothing else runs on the device until it returns.
        Clock,
        /// Pulled on the output's own real-time thread whenever it needs more. The pull must
        /// only copy what is ready; it never mixes, decodes or waits on the library.
        Callback,
        /// Not pulled: the library writes to it well ahead of time (a PushOutput), and it keeps
        /// what it was given at a sound server until it is heard.
        Push,
    };

    virtual ~AudioOutput() = default;

    virtual PullModel pullModel() const = 0;
    /// Starts pulling from `pull`. `wanted.rate` 0 asks for the output's own rate (the sound
    /// card's, so that nothing resamples after the library); another rate is taken as asked.
    /// Returns the format it pulls in, nothing when no output device can be opened (and
    /// `pull` is never called). A Push output takes no pull; its `bufferFrames` are what the
    /// server renders ahead of the frame being heard, which the library keeps written beyond. An
    /// output may be opened and closed again and again, by one thread at a time (a Callback output
    /// by the library's thread while it runs).
    virtual std::optional<AudioSpec> Open(const AudioSpec& wanted, AudioPull pull) = 0;
    /// Stops pulling: once it returns, the pull of the last Open is not called again.
    virtual void Close() = 0;
};

/// An output that the library writes to: what it was given waits at a sound server until it is
/// heard, and what is not heard yet can still be replaced. Frames are counted from its Open.
/// Its calls come from one thread at a time.
class PushOutput : public AudioOutput {
  public:
    PullModel pullModel() const override { return PullModel::Push; }
    /// Plays `samples` (interleaved stereo) from frame `at` on, in place of what was written
    /// there before. `at` is at most the frame after the last one written so far, and no
    /// earlier than Replaceable().
    virtual void Write(std::int64_t at, std::span<const std::int16_t> samples) = 0;
    /// Frames heard so far; while nothing is left to play, it stands.
    virtual std::int64_t Played() = 0;
    /// The first frame a write may still replace: the server has not handed it on yet.
    virtual std::int64_t Replaceable() = 0;
};

}  // namespace gyrola::device
