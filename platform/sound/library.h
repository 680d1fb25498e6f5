// The running library: the open streams, the channels they play on, the voices heard on the
// output timeline, and the library's own thread, which decodes, mixes and sends end notices.
//
// Every output frame has a number on one timeline, and the library mixes at the output's own
// rate. An output that pulls sound on its own real-time thread (the desktop's sound card) takes
// frames from a ready buffer that the thread keeps filled (card_pull.cpp); a change the player
// makes is heard at once, for what is buffered but not yet taken is mixed again. A sound server
// (the desktop's, when it has one) is written to well ahead of what it renders, silence where
// nothing sounds, and takes a change as a rewrite from the first frame it can still replace
// (card_pull.cpp too). An output driven by the device clock (headless) asks for frames as the
// clock advances, and the thread mixes exactly those, with every change the player made up to
// that moment in effect (clock_pull.cpp). The output says which it is (AudioOutput::PullModel).
//
// A stream's end notice goes out a short lead before its last frame is heard, so that the
// player can open the next track in time: a stream played within that lead starts at the
// output frame right after the ended one's last, and an ended stream closed early still plays
// out. Every other start, stop, seek and volume change moves the gain over a short ramp.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/audio_output.h"
#include "sound/mixer.h"
#include "sound/output.h"
#include "sound/stream.h"
#include "sound/voice.h"
#include "win/sound.h"

namespace gyrola::device {
class Device;
}

namespace gyrola::device::sound {

struct Channel {
    std::uint64_t stream = 0;  // the stream playing here, 0 when free
    int volume = 255;          // kept across plays; the player sets it after each start
};

class Library {
  public:
    /// Opens the host's audio output at its own rate (or the device's --mix-rate) and starts
    /// the thread; check started() (false when the host has no output or it cannot be opened).
    Library(Device& device, int channels, int bufferMs);
    ~Library() { Stop(); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    /// Closes the output and ends the thread (after an end callback in progress returns).
    void Stop();

    bool started() const { return started_; }
    /// The rate the library mixes at: the output's.
    int mixRate() const { return mixRate_; }

    FSOUND_STREAM* Add(std::unique_ptr<Stream> stream);
    FMOD_ERRORS SetEndCallback(FSOUND_STREAM* handle, FSOUND_STREAMCALLBACK callback,
                               void* userData);
    FMOD_ERRORS GetLengthMs(FSOUND_STREAM* handle, int& ms);
    /// The stream's own tags, which stay as they are while it is open.
    FMOD_ERRORS GetTags(FSOUND_STREAM* handle, const std::vector<TagField>*& tags);
    FMOD_ERRORS Play(int channel, FSOUND_STREAM* handle, int& playing);
    FMOD_ERRORS SetVolume(int channel, int volume);
    FMOD_ERRORS GetTime(FSOUND_STREAM* handle, int& ms);
    FMOD_ERRORS SetTime(FSOUND_STREAM* handle, int ms);
    FMOD_ERRORS Stop(FSOUND_STREAM* handle);
    FMOD_ERRORS Close(FSOUND_STREAM* handle);
    /// True once for each stream whose file could no longer be read.
    bool TakeFileFailure();
    FMOD_ERRORS FailFile(FSOUND_STREAM* handle);

  private:
    using Lock = std::unique_lock<std::mutex>;
    static constexpr int kBlockFrames = 1024;  // frames mixed at a time
    // An end notice goes out this long before the stream's last frame is heard: time enough
    // for the player to open the next track, which then follows without a gap.
    static constexpr int kEndLeadMs = 250;
    // Every start in mid-stream, stop, seek and volume change moves the gain over this long.
    static constexpr int kRampMs = 5;

    static FSOUND_STREAM* ToHandle(std::uint64_t id);
    static std::uint64_t ToId(FSOUND_STREAM* handle);

    // The stream and channel calls (library.cpp).
    Stream* Find(FSOUND_STREAM* handle);
    void StartVoice(Stream& stream, std::int64_t from, std::int64_t at, bool ramp);
    void FadeOut(Stream& stream);
    void Unplay(Stream& stream);
    void SetGain(Voice& voice, float gain);

    // The output timeline (timeline.cpp).
    /// A call that may change what is heard: it lets go of the voices heard to their end, and
    /// once done hands what it changed to the card at once (when it rewound) and the rest to
    /// the thread.
    class Change {
      public:
        explicit Change(Library& library);
        ~Change();
        Change(const Change&) = delete;
        Change& operator=(const Change&) = delete;

      private:
        Library& library_;
    };
    std::int64_t Heard() const;
    std::int64_t Buffered() const;
    std::int64_t Frames(int ms) const;
    float ChannelGain(int channel) const;
    std::int64_t Rewind();
    void Reap();
    std::optional<std::int64_t> SpliceFrame() const;
    std::vector<Voice*> Voices() const;
    void Make(std::int64_t upTo);
    void MixBlock(std::span<std::int16_t> out);
    std::optional<std::int64_t> NextNotice() const;
    void DeliverEnds(Lock& lock, std::int64_t upTo);
    std::optional<std::int64_t> SoundUntil() const;

    // Pulled by the device clock (clock_pull.cpp).
    void PullOnDemand(std::int16_t* out, int frames);
    int RenderAhead(Lock& lock, std::int16_t* out, int room);
    void RunOnDemand(Lock& lock);
    std::optional<std::uint64_t> NextDeadline();

    // Pulled by a sound card's thread (card_pull.cpp).
    void RunBuffered(Lock& lock);
    std::int64_t FillTarget() const;
    std::int64_t RefillLevel() const;
    void FillAhead(std::int64_t upTo);
    void PushAhead(std::int64_t upTo);
    void TopUp();
    std::chrono::milliseconds UntilNeeded() const;
    void Linger(Lock& lock);
    bool OpenOutput(Lock& lock);
    bool EnsureOpen(Lock& lock);
    void CloseOutput(Lock& lock);

    void Run();

    Device& device_;
    AudioOutput* audio_;  // the host's output; null when it has none
    bool onDemand_;       // the output asks for each frame as the clock advances
    PushOutput* push_;    // the output when the library writes to it
    int mixRate_ = 0;
    int deviceFrames_ = 0;  // what the output takes at a time
    bool started_ = false;
    int deadlineSource_ = 0;
    std::uint64_t baseFrames_ = 0;      // frames the clock had counted when the output opened
    std::int64_t pushBase_ = 0;         // the frame a pushed output's count starts at
    std::int64_t pushedEnd_ = 0;        // the frame after the last one it was given
    std::vector<std::int16_t> pushed_;  // mixed for it, written in one piece
    AudioPull pull_;                    // what the output pulls from, kept for each reopening

    mutable std::mutex mutex_;
    std::condition_variable wake_;    // the thread waits here for work
    std::condition_variable pulled_;  // a clock-driven pull waits here for its frames
    bool quit_ = false;
    bool outputOpen_ = false;  // the output is pulling (always, for a clock-driven one)
    bool rewound_ = false;     // the change in progress mixes again from the frame heard
    std::map<std::uint64_t, std::unique_ptr<Stream>> streams_;
    std::uint64_t nextId_ = 1;
    std::vector<Channel> channels_;
    std::vector<std::unique_ptr<Voice>> voices_;  // every voice that may still be heard
    Mixer mixer_;
    Output output_;
    std::int64_t written_ = 0;         // output frames mixed so far
    std::int16_t* pullOut_ = nullptr;  // frames the thread is asked to mix for a clock pull
    int pullFrames_ = 0;
    std::vector<std::int16_t> ahead_;  // mixed for the advance being pulled
    std::size_t aheadTaken_ = 0;       // samples of it the output has taken
    std::thread thread_;
};

}  // namespace gyrola::device::sound
