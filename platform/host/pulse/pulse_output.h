// The desktop's sound through a PulseAudio server. The server renders a second ahead of what is
// heard and the library writes to it further ahead still, so that player and server each wake
// about once a second while music plays. A change is written again over what the server holds,
// from just past the frame being heard: a sink that takes back what it rendered (one whose
// latency the server sets, as a sound card's) plays it at once; on another, it begins past what
// the server has handed on. Used only with PulseAudio's own server; others that speak its
// protocol are left to SDL's output.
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

    /// Plays at the rate of the server's sound card (its default sink) unless asked for another
    /// (the server converts that). Its buffer frames are what the server renders ahead.
    std::optional<AudioSpec> Open(const AudioSpec& wanted, AudioPull pull) override;
    void Close() override;
    void Write(std::int64_t at, std::span<const std::int16_t> samples) override;
    std::int64_t Played() override;
    std::int64_t Replaceable() override;

  private:
    // What the server told of a sink.
    struct Sink {
        PulseOutput* output = nullptr;
        bool done = false;
        bool found = false;
        int rate = 0;
        bool takesBack = false;  // it takes back what it rendered ahead
    };

    explicit PulseOutput(const PulseCalls& pa) : pa_(pa) {}
    bool ConnectContext(std::string* why);
    void DropStream();
    void DropContext();
    std::string Error() const;
    // Waits, under the loop's lock, until `done` or the context fails; false then.
    bool Await(pa_operation* asked, const bool& done);
    bool AskTiming();
    // What the server tells of the sink named `name`, or of the one numbered `index`.
    Sink AskSink(const char* name);
    Sink AskSink(std::uint32_t index);
    std::int64_t HeardNow();
    std::int64_t FramesSince(std::chrono::steady_clock::time_point from,
                             std::chrono::steady_clock::time_point to) const;
    std::nullopt_t Fail(const std::string& why);
    // A context's or stream's state changed: whoever waits on the loop looks again.
    template <typename Object>
    static void OnState(Object*, void* self) {
        auto* output = static_cast<PulseOutput*>(self);
        output->pa_.pa_threaded_mainloop_signal(output->loop_, 0);
    }
    static void OnSink(pa_context*, const pa_sink_info* info, int last, void* sink);
    static void OnMoved(pa_stream* stream, void* self);
    static void OnUnderflow(pa_stream* stream, void* self);

    const PulseCalls& pa_;
    pa_threaded_mainloop* loop_ = nullptr;
    pa_context* context_ = nullptr;  // under the loop's lock, as everything below
    pa_stream* stream_ = nullptr;
    int rate_ = 0;
    int frameBytes_ = 4;
    std::int64_t sent_ = 0;   // the frame after the last written: the server's write index
    std::int64_t end_ = 0;    // the frame after the last the server holds
    bool dry_ = false;        // the server played all it held
    bool takesBack_ = false;  // the stream's sink takes back what it rendered ahead
    // What was heard when last asked, and when: a server that went away is taken to play on in
    // silence, so that the player's tracks still end.
    std::int64_t played_ = 0;
    std::chrono::steady_clock::time_point playedAt_;
    std::chrono::steady_clock::time_point toldAt_;  // when the server last told its time
    bool failing_ = false;                          // the last failure was said
    std::int64_t reach_ = 0;  // frames from where a change may begin to where it does
};

}  // namespace gyrola::device
