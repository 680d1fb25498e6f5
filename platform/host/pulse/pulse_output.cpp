#include "host/pulse/pulse_output.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace gyrola::device {

namespace {

// What the server keeps rendered ahead of the frame being heard (its sound card's buffer, kept
// full): it wakes for its card about this often.
constexpr int kAheadMs = 1000;
// What the server asks for at a time: the card's buffer is what it holds beyond twice this
// (it is not asked to adjust). The library writes regardless, in its own pieces.
constexpr int kRequestMs = 250;
// A change begins this far past the frame being heard, or past what the server has handed on
// to a sink that cannot take it back: time for the write to reach the server.
constexpr int kReachMs = 20;
// What the server last told of its time is asked again once it is this old; in between, the
// time runs on by the clock.
constexpr auto kTimingAge = std::chrono::milliseconds(1000);
// The rate asked for when the server names none.
constexpr int kFallbackRate = 44100;
// PulseAudio's own server calls itself this; others that speak its protocol do not.
constexpr const char* kOwnServer = "pulseaudio";

// A sink whose latency the server sets renders ahead and takes back what it rendered when the
// stream's data there changes (a sound card's does); one of fixed latency plays what it took.
bool TakesBack(const pa_sink_info& sink) {
    return (sink.flags & PA_SINK_DYNAMIC_LATENCY) != 0;
}

std::uint32_t Bytes(int rate, int ms, int frameBytes) {
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(rate) * ms / 1000 * frameBytes);
}

}  // namespace

std::unique_ptr<PulseOutput> PulseOutput::Connect(std::string* why) {
    const PulseCalls* pa = LoadPulse(why);
    if (!pa) return nullptr;
    std::unique_ptr<PulseOutput> output(new PulseOutput(*pa));
    output->loop_ = pa->pa_threaded_mainloop_new();
    if (!output->loop_ || pa->pa_threaded_mainloop_start(output->loop_) < 0) {
        if (why) *why = "cannot start libpulse's thread";
        return nullptr;
    }
    pa->pa_threaded_mainloop_lock(output->loop_);
    const bool connected = output->ConnectContext(why);
    pa->pa_threaded_mainloop_unlock(output->loop_);
    if (!connected) return nullptr;
    return output;
}

PulseOutput::~PulseOutput() {
    if (!loop_) return;
    pa_.pa_threaded_mainloop_lock(loop_);
    DropContext();
    pa_.pa_threaded_mainloop_unlock(loop_);
    pa_.pa_threaded_mainloop_stop(loop_);
    pa_.pa_threaded_mainloop_free(loop_);
}

bool PulseOutput::Await(pa_operation* asked, const bool& done) {
    if (!asked) return false;
    while (!done && pa_.pa_context_get_state(context_) == PA_CONTEXT_READY) {
        pa_.pa_threaded_mainloop_wait(loop_);
    }
    pa_.pa_operation_unref(asked);
    return done;
}

bool PulseOutput::ConnectContext(std::string* why) {
    const auto fail = [&](const std::string& reason) {
        if (why) *why = reason;
        DropContext();
        return false;
    };
    context_ = pa_.pa_context_new(pa_.pa_threaded_mainloop_get_api(loop_), "Gyrola");
    if (!context_) return fail("cannot make a libpulse context");
    pa_.pa_context_set_state_callback(context_, &OnState<pa_context>, this);
    if (pa_.pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        return fail("no sound server: " + Error());
    }
    for (pa_context_state_t state;
         (state = pa_.pa_context_get_state(context_)) != PA_CONTEXT_READY;) {
        if (!PA_CONTEXT_IS_GOOD(state)) return fail("no sound server: " + Error());
        pa_.pa_threaded_mainloop_wait(loop_);
    }
    struct Info {
        PulseOutput* self;
        std::string name;
        bool done = false;
    } info{.self = this, .name = {}, .done = false};
    const auto answer = [](pa_context*, const pa_server_info* server, void* data) {
        auto* info = static_cast<Info*>(data);
        if (server) info->name = server->server_name ? server->server_name : "";
        info->done = true;
        info->self->pa_.pa_threaded_mainloop_signal(info->self->loop_, 0);
    };
    if (!Await(pa_.pa_context_get_server_info(context_, answer, &info), info.done)) {
        return fail("the sound server does not answer: " + Error());
    }
    if (info.name != kOwnServer) {
        return fail("the sound server is '" + info.name + "', not PulseAudio's own");
    }
    return true;
}

void PulseOutput::OnSink(pa_context*, const pa_sink_info* info, int last, void* data) {
    auto* sink = static_cast<Sink*>(data);
    if (info) {
        sink->found = true;
        sink->rate = static_cast<int>(info->sample_spec.rate);
        sink->takesBack = TakesBack(*info);
    }
    if (last) {
        sink->done = true;
        if (sink->output) sink->output->pa_.pa_threaded_mainloop_signal(sink->output->loop_, 0);
    }
}

PulseOutput::Sink PulseOutput::AskSink(const char* name) {
    Sink sink{.output = this};
    Await(pa_.pa_context_get_sink_info_by_name(context_, name, &OnSink, &sink), sink.done);
    return sink;
}

PulseOutput::Sink PulseOutput::AskSink(std::uint32_t index) {
    Sink sink{.output = this};
    Await(pa_.pa_context_get_sink_info_by_index(context_, index, &OnSink, &sink), sink.done);
    return sink;
}

void PulseOutput::OnMoved(pa_stream* stream, void* self) {
    // The user sent the music to another sink: until it is known, changes begin past what the
    // server has handed on, which any sink plays as written.
    auto* output = static_cast<PulseOutput*>(self);
    output->takesBack_ = false;
    const auto answer = [](pa_context*, const pa_sink_info* info, int, void* self) {
        if (info) static_cast<PulseOutput*>(self)->takesBack_ = TakesBack(*info);
    };
    if (pa_operation* asked = output->pa_.pa_context_get_sink_info_by_index(
            output->context_, output->pa_.pa_stream_get_device_index(stream), answer, output)) {
        output->pa_.pa_operation_unref(asked);
    }
}

void PulseOutput::DropStream() {
    if (!stream_) return;
    pa_.pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_.pa_stream_set_moved_callback(stream_, nullptr, nullptr);
    pa_.pa_stream_disconnect(stream_);
    pa_.pa_stream_unref(stream_);
    stream_ = nullptr;
}

void PulseOutput::DropContext() {
    DropStream();
    if (!context_) return;
    pa_.pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_.pa_context_disconnect(context_);
    pa_.pa_context_unref(context_);
    context_ = nullptr;
}

std::string PulseOutput::Error() const {
    return context_ ? pa_.pa_strerror(pa_.pa_context_errno(context_)) : "no context";
}

std::nullopt_t PulseOutput::Fail(const std::string& why) {
    DropStream();
    pa_.pa_threaded_mainloop_unlock(loop_);
    if (!failing_) std::fprintf(stderr, "gyrola: no sound: %s\n", why.c_str());
    failing_ = true;
    return std::nullopt;
}

std::optional<AudioSpec> PulseOutput::Open(const AudioSpec& wanted, AudioPull) {
    Close();
    pa_.pa_threaded_mainloop_lock(loop_);
    // A server that went away since is looked for again.
    if (!context_ || pa_.pa_context_get_state(context_) != PA_CONTEXT_READY) {
        DropContext();
        if (std::string why; !ConnectContext(&why)) return Fail(why);
    }
    rate_ = wanted.rate;
    if (!rate_) {
        const Sink card = AskSink("@DEFAULT_SINK@");
        rate_ = card.found && card.rate ? card.rate : kFallbackRate;
    }
    frameBytes_ = wanted.channels * static_cast<int>(sizeof(std::int16_t));
    const pa_sample_spec spec{PA_SAMPLE_S16NE, static_cast<std::uint32_t>(rate_),
                              static_cast<std::uint8_t>(wanted.channels)};
    pa_proplist* properties = pa_.pa_proplist_new();
    pa_.pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
    stream_ = pa_.pa_stream_new_with_proplist(context_, "Music", &spec, nullptr, properties);
    pa_.pa_proplist_free(properties);
    if (!stream_) return Fail("cannot make a stream: " + Error());
    pa_.pa_stream_set_state_callback(stream_, &OnState<pa_stream>, this);
    pa_.pa_stream_set_underflow_callback(stream_, &OnUnderflow, this);
    pa_buffer_attr buffer{};
    buffer.maxlength = UINT32_MAX;
    buffer.tlength = Bytes(rate_, kAheadMs + 2 * kRequestMs, frameBytes_);
    // It starts, and after running dry starts again, once it holds all of that: it renders
    // that far at once, and a stream started with less runs dry at once and again with every
    // piece of the first write that reaches it.
    buffer.prebuf = buffer.tlength;
    buffer.minreq = Bytes(rate_, kRequestMs, frameBytes_);
    buffer.fragsize = UINT32_MAX;
    // Its time is asked for when needed (Played, Replaceable), not on a timer of its own.
    if (pa_.pa_stream_connect_playback(stream_, nullptr, &buffer, PA_STREAM_NOFLAGS, nullptr,
                                       nullptr) < 0) {
        return Fail("cannot play: " + Error());
    }
    for (pa_stream_state_t state; (state = pa_.pa_stream_get_state(stream_)) != PA_STREAM_READY;) {
        if (!PA_STREAM_IS_GOOD(state)) return Fail("cannot play: " + Error());
        pa_.pa_threaded_mainloop_wait(loop_);
    }
    const Sink sink = AskSink(pa_.pa_stream_get_device_index(stream_));
    takesBack_ = sink.found && sink.takesBack;
    pa_.pa_stream_set_moved_callback(stream_, &OnMoved, this);
    sent_ = end_ = played_ = 0;
    dry_ = false;
    playedAt_ = std::chrono::steady_clock::now();
    failing_ = false;
    pa_.pa_threaded_mainloop_unlock(loop_);
    reach_ = static_cast<std::int64_t>(rate_) * kReachMs / 1000;
    return AudioSpec{rate_, wanted.channels, rate_ * kAheadMs / 1000};
}

bool PulseOutput::AskTiming() {
    bool done = false;
    const auto answer = [](pa_stream*, int, void* data) {
        auto* self = static_cast<std::pair<PulseOutput*, bool*>*>(data);
        *self->second = true;
        self->first->pa_.pa_threaded_mainloop_signal(self->first->loop_, 0);
    };
    std::pair<PulseOutput*, bool*> asker{this, &done};
    if (!Await(pa_.pa_stream_update_timing_info(stream_, answer, &asker), done)) return false;
    toldAt_ = std::chrono::steady_clock::now();
    return true;
}

void PulseOutput::Close() {
    pa_.pa_threaded_mainloop_lock(loop_);
    DropStream();
    pa_.pa_threaded_mainloop_unlock(loop_);
}

void PulseOutput::Write(std::int64_t at, std::span<const std::int16_t> samples) {
    const auto frames = static_cast<std::int64_t>(samples.size()) * 2 / frameBytes_;
    pa_.pa_threaded_mainloop_lock(loop_);
    if (stream_ && pa_.pa_stream_get_state(stream_) == PA_STREAM_READY) {
        pa_.pa_stream_write(stream_, samples.data(), static_cast<std::size_t>(frames * frameBytes_),
                            nullptr, (at - sent_) * frameBytes_, PA_SEEK_RELATIVE);
    }
    sent_ = at + frames;
    end_ = std::max(end_, sent_);
    dry_ = false;
    pa_.pa_threaded_mainloop_unlock(loop_);
}

std::int64_t PulseOutput::HeardNow() {
    // What the server last told: the frame it had read, less what its sink held rendered ahead,
    // a little later for the time the answer took to come; and since, while it plays, the time
    // gone by. Never back: a sink that takes back what it rendered reads it again. (libpulse's
    // own interpolation runs on while a stream waits to start, and then catches up slowly.)
    // Once the server has played all it held, what its sink rendered of it plays out by the
    // clock.
    const auto now = std::chrono::steady_clock::now();
    if (dry_) {
        played_ = std::min(end_, played_ + FramesSince(playedAt_, now));
    } else if (const pa_timing_info* timing = pa_.pa_stream_get_timing_info(stream_);
               timing && !timing->read_index_corrupt) {
        std::int64_t usec = static_cast<std::int64_t>(timing->transport_usec) -
                            static_cast<std::int64_t>(timing->sink_usec);
        if (timing->playing) {
            usec += std::chrono::duration_cast<std::chrono::microseconds>(now - toldAt_).count();
        }
        played_ = std::max(played_, timing->read_index / frameBytes_ + usec * rate_ / 1'000'000);
    }
    playedAt_ = now;
    return played_;
}

std::int64_t PulseOutput::Replaceable() {
    pa_.pa_threaded_mainloop_lock(loop_);
    std::int64_t from = end_;
    if (stream_ && pa_.pa_stream_get_state(stream_) == PA_STREAM_READY && !dry_ && AskTiming()) {
        if (takesBack_) {
            from = HeardNow() + reach_;
        } else if (const pa_timing_info* timing = pa_.pa_stream_get_timing_info(stream_);
                   timing && !timing->read_index_corrupt) {
            from = timing->read_index / frameBytes_ + reach_;
        }
    }
    pa_.pa_threaded_mainloop_unlock(loop_);
    return std::min(from, end_);
}

std::int64_t PulseOutput::Played() {
    pa_.pa_threaded_mainloop_lock(loop_);
    const auto now = std::chrono::steady_clock::now();
    if (stream_ && pa_.pa_stream_get_state(stream_) == PA_STREAM_READY) {
        // From what the server last told, asked again when that is old, or when it was not
        // playing then (it starts once it has enough, and its time then runs).
        const pa_timing_info* told = pa_.pa_stream_get_timing_info(stream_);
        if (!dry_ && (!told || !told->playing || now - toldAt_ > kTimingAge)) AskTiming();
        HeardNow();
    } else if (stream_) {
        // The server went away: the rest plays on in silence, by the clock.
        if (!failing_)
            std::fprintf(stderr, "gyrola: the sound server went away: %s\n", Error().c_str());
        failing_ = true;
        played_ += FramesSince(playedAt_, now);
        playedAt_ = now;
    }
    const std::int64_t played = std::min(played_, end_);
    pa_.pa_threaded_mainloop_unlock(loop_);
    return played;
}

std::int64_t PulseOutput::FramesSince(std::chrono::steady_clock::time_point from,
                                      std::chrono::steady_clock::time_point to) const {
    return std::chrono::duration_cast<std::chrono::microseconds>(to - from).count() * rate_ /
           1'000'000;
}

void PulseOutput::OnUnderflow(pa_stream*, void* self) {
    static_cast<PulseOutput*>(self)->dry_ = true;
}

}  // namespace gyrola::device
