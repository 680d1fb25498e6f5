// Plays silence into the PulseAudio server that PULSE_SERVER names, written far ahead in pieces
// of 2 ms, until it is ended. Beside it, the null sink renders everything in pieces that short,
// and its monitor then gives a recorder only what the sink has played, give or take one piece:
// rendered in larger pieces, the monitor hands on the first piece of each as soon as it is
// rendered, and what a player writes over it later is never recorded.
//   fine_silence RATE
#include "fine_silence.h"

#include <pulse/pulseaudio.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Its stream asks the sink for a latency this long: longer than any player's, so that it
// changes nothing of how the sink runs.
constexpr int kLatencyMs = 1200;
constexpr int kRequestMs = 100;

struct Silence {
    int rate = 0;
    pa_stream* stream = nullptr;
    std::vector<char> piece;
};

std::uint32_t Bytes(int rate, int ms) {
    return static_cast<std::uint32_t>(rate / 1000 * ms * 4);
}

void Write(pa_stream* stream, std::size_t bytes, void* data) {
    auto* silence = static_cast<Silence*>(data);
    // One write a piece: each becomes a block of its own at the server.
    for (std::size_t done = 0; done < bytes; done += silence->piece.size()) {
        pa_stream_write(stream, silence->piece.data(), silence->piece.size(), nullptr, 0,
                        PA_SEEK_RELATIVE);
    }
}

void Connected(pa_context* context, void* data) {
    auto* silence = static_cast<Silence*>(data);
    const pa_context_state_t state = pa_context_get_state(context);
    if (!PA_CONTEXT_IS_GOOD(state)) std::exit(1);
    if (state != PA_CONTEXT_READY || silence->stream) return;
    const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<std::uint32_t>(silence->rate), 2};
    silence->stream = pa_stream_new(context, "Silence", &spec, nullptr);
    if (!silence->stream) std::exit(1);
    pa_stream_set_write_callback(silence->stream, Write, silence);
    pa_buffer_attr buffer{};
    buffer.maxlength = UINT32_MAX;
    buffer.minreq = Bytes(silence->rate, kRequestMs);
    buffer.tlength = Bytes(silence->rate, kLatencyMs + 2 * kRequestMs);
    // It starts once it holds all of it: started sooner, it runs dry with each of the first
    // pieces that reach the server, and rendered dry it splits nothing.
    buffer.prebuf = buffer.tlength;
    buffer.fragsize = UINT32_MAX;
    if (pa_stream_connect_playback(silence->stream, nullptr, &buffer, PA_STREAM_NOFLAGS, nullptr,
                                   nullptr) < 0) {
        std::exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fine_silence RATE\n");
        return 2;
    }
    Silence silence;
    silence.rate = std::atoi(argv[1]);
    silence.piece.assign(Bytes(silence.rate, gyrola::test::kFineSilencePieceMs), 0);
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "Fine silence");
    pa_context_set_state_callback(context, Connected, &silence);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return 1;
    int result = 0;
    pa_mainloop_run(loop, &result);
    return result;
}
