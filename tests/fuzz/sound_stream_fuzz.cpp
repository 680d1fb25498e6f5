// The sound library on a storage file holding any bytes: open a stream on it, play it to its
// end as fast as the virtual clock allows, then seek to its middle and play the rest again.
// A stream that opens must end: one that never does would leave the player waiting forever.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_device.h"
#include "support/player_sound.h"
#include "win/sound.h"

namespace {

constexpr std::uint64_t kStepMs = 1000;  // rendered at most per clock advance
constexpr std::uint64_t kMostMs = 3'600'000;

std::atomic<int> ends;

signed char CountEnd(FSOUND_STREAM*, void*, int, void*) {
    ++ends;
    return 1;
}

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void Start() {
    static const bool started = [] {
        gyrola::fuzz::Device();
        // As the player starts it.
        return FSOUND_SetBufferSize(200) &&
               FSOUND_Init(gyrola::test::kPlayerMixRate, 48, FSOUND_INIT_GLOBALFOCUS);
    }();
    if (!started) Fail("the sound library does not start");
}

// Plays the stream from where it stands and runs the clock until its end callback has run.
void PlayToEnd(FSOUND_STREAM* stream) {
    auto& clock = gyrola::fuzz::Device().device().clock;
    const int before = ends;
    if (FSOUND_Stream_Play(FSOUND_FREE, stream) < 0) Fail("an open stream does not play");
    const std::uint64_t limit = clock.Now() + kMostMs;
    // The end first due may be the one the file's header claims; the true end of its data
    // becomes due once the decoder reaches it.
    while (ends == before) {
        const auto due = clock.NextDeadline();
        if (!due) Fail("a playing stream has no end due");
        if (clock.Now() >= limit) Fail("a stream plays on for more than an hour");
        clock.AdvanceTo(std::min(*due, clock.Now() + kStepMs));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Start();
    // The storage path as the player hands it over: the device's "\" and the file's name.
    gyrola::fuzz::WriteInputFile(data, size);
    FSOUND_STREAM* stream =
        FSOUND_Stream_Open("\\input.mp3", gyrola::test::kPlayerStreamMode, 0, 0);
    if (!stream) return 0;
    FSOUND_Stream_SetEndCallback(stream, CountEnd, nullptr);
    const int lengthMs = FSOUND_Stream_GetLengthMs(stream);
    if (lengthMs <= 0) Fail("an open stream has no length");
    PlayToEnd(stream);
    if (!FSOUND_Stream_SetTime(stream, lengthMs / 2)) Fail("an open stream does not seek");
    PlayToEnd(stream);
    if (!FSOUND_Stream_Close(stream)) Fail("an open stream does not close");
    return 0;
}
