// The desktop's sound through a PulseAudio server. The library writes to it a second ahead, so
// that the player wakes twice a second while music plays and the server only feeds its sound
// card's short buffer; a change is written again over what the server holds and has not handed
// to the card yet, and is heard once that buffer has played. Used only with PulseAudio's own
// server; others that speak its protocol are left to SDL's output.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/audio_output.h"
#include "host/pulse/pulse_library.h"

namespace gyrola::device {

class PulseOutput final : public PushOutput {
  public:
    /// Connects to the user's PulseAudio server; null, with the reason in `why`, when there is
    /// none or another server answers.
    static std::unique_ptr<PulseOutput> Connect(std::string* why);
    ~PulseOutput() override;
    PulseOutput(const PulseOutput&) = delete;
    PulseOutput& operator=(const PulseOutput&) = delete;

    /// Plays at the server's own rate unless asked for another (the server converts that).
    std::optional<AudioSpec> Open(const AudioSpec& wanted, AudioPull pull) override;
    void Close() override;
    void Write(std::int64_t at, std::span<const std::int16_t> samples) override;
    std::int64_t Played() override;
    std::int64_t Replaceable() override;

  private:
    explicit PulseOutput(const PulseCalls& pa) : pa_(pa) {}
    bool ConnectContext(std::string* why);
    void DropStream();
    void DropContext();
    std::string Error() const;
    bool AskTiming();
    std::nullopt_t Fail(const std::string& why);
    // A context's or stream's state changed: whoever waits on the loop looks again.
    template <typename Object>
    static void OnState(Object*, void* self) {
        auto* output = static_cast<PulseOutput*>(self);
        output->pa_.pa_threaded_mainloop_signal(output->loop_, 0);
    }
    static void OnUnderflow(pa_stream* stream, void* self);

    const PulseCalls& pa_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;  // under the loop's lock, as everything below
    pa_stream* stream_ = nullptr;
    int serverRate_ = 0;
    int rate_ = 0;
    int frameBytes_ = 4;
    std::int64_t sent_ = 0;  // the frame after the last written: the server's write index
    std::int64_t end_ = 0;   // the frame after the last the server holds
    bool dry_ = false;       // the server played all it held
    // What was heard when last asked, and when: a server that went away is taken to play on in
    // silence, so that the player's tracks still end.
    std::int64_t played_ = 0;
    std::chrono::steady_clock::time_point playedAt_;
    bool failing_ = false;
    std::int64_t reach_ = 0;  // frames from the server's read index to the first a write replaces
    std::chrono::steady_clock::time_point
        toldAt_;  // when the server last told its time  // the last failure was said
};

}  // namespace gyrola::device
