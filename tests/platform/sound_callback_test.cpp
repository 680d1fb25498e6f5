// End notices: once per stream that plays to its end, a lead before its last frame is heard,
// never for a stop or a close, free to call back into the library, where the next stream
// follows without a gap; the idle device runs exactly to a notice; and the same on an output
// that a sound card pulls on its own thread, which is open while a stream is open.
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "sound_test_support.h"

namespace gyrola::test {
namespace {

struct Ends {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<FSOUND_STREAM*> streams;  // in the order their ends arrived
    std::vector<void*> userData;

    static signed char Callback(FSOUND_STREAM* stream, void*, int, void* self) {
        auto* ends = static_cast<Ends*>(self);
        std::lock_guard lock(ends->mutex);
        ends->streams.push_back(stream);
        ends->userData.push_back(self);
        ends->changed.notify_all();
        return 1;
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return streams.size();
    }
};

class SoundCallbackTest : public SoundTest {};

TEST_F(SoundCallbackTest, EndArrivesOncePerStreamThatPlaysToItsEndButNotOnStopOrClose) {
    Ends ends;
    FSOUND_STREAM* played = OpenFixture("big_picture");
    FSOUND_STREAM* stopped = OpenFixture("big_picture");
    FSOUND_STREAM* closed = OpenFixture("big_picture");
    for (FSOUND_STREAM* s : {played, stopped, closed}) {
        ASSERT_TRUE(FSOUND_Stream_SetEndCallback(s, &Ends::Callback, &ends));
        ASSERT_NE(FSOUND_Stream_Play(FSOUND_FREE, s), -1);
    }
    Run(4000);
    FSOUND_Stream_Stop(stopped);
    FSOUND_Stream_Stop(closed);
    FSOUND_Stream_Close(closed);
    Run(10000);
    EXPECT_EQ(ends.streams, std::vector<FSOUND_STREAM*>{played});
    EXPECT_EQ(ends.userData, std::vector<void*>{&ends});
    EXPECT_EQ(FSOUND_Stream_GetTime(played), 5000);
    EXPECT_EQ(FSOUND_Stream_GetTime(stopped), 4000);
    // A stream that ended and plays again ends again.
    ASSERT_NE(FSOUND_Stream_Play(FSOUND_FREE, played), -1);
    Run(6000);
    EXPECT_EQ(ends.count(), 2u);
}

TEST_F(SoundCallbackTest, IdleDeviceRunsToTheNoticeALeadBeforeTheEnd) {
    Ends ends;
    FSOUND_STREAM* stream = OpenFixture("exact_59999ms_48k");
    FSOUND_Stream_SetEndCallback(stream, &Ends::Callback, &ends);
    Run(123);
    const std::uint64_t start = Now();
    ASSERT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    auto& clock = device_->device().clock;
    const auto due = clock.NextDeadline();
    ASSERT_TRUE(due);
    // 59,999.98 ms counted in whole frames of the output from where the stream started, less
    // the lead that gives the player time to open the next track.
    EXPECT_NEAR(double(*due - start), 60000 - kEndLeadMs, 1);
    clock.AdvanceTo(*due - 1);
    EXPECT_EQ(ends.count(), 0u);
    EXPECT_EQ(clock.NextDeadline(), due);
    clock.AdvanceTo(*due);
    EXPECT_EQ(ends.count(), 1u);
    EXPECT_FALSE(clock.NextDeadline());
    // The stream is still heard to its last frame.
    EXPECT_NEAR(FSOUND_Stream_GetTime(stream), 60000 - kEndLeadMs, 1);
    const std::size_t lead = host_->heardFrames();
    Run(kEndLeadMs);
    EXPECT_EQ(FSOUND_Stream_GetTime(stream), 59999);
    EXPECT_GT(Rms(host_->heardFrames() - 100, host_->heardFrames() - 10), 5000);
    EXPECT_GT(host_->heardFrames(), lead);
    // A seek moves the deadline with it (the new place follows the old one's ramp down); a
    // stopped stream has none.
    FSOUND_Stream_Play(FSOUND_FREE, stream);
    Run(100);
    FSOUND_Stream_SetTime(stream, 59000);
    EXPECT_NEAR(double(clock.NextDeadline().value_or(0)),
                double(Now() + kRampMs + 1000 - kEndLeadMs), 1);
    FSOUND_Stream_Stop(stream);
    EXPECT_FALSE(clock.NextDeadline());
}

// What a player does at the end of a track: close it and start the next, from the callback.
// `ended` counts last, so a test that sees it sees everything the callback did.
struct Chain {
    SoundTest* test;
    std::vector<std::string> next;  // device paths still to play
    std::atomic<FSOUND_STREAM*> current = nullptr;
    std::atomic<int> ended = 0;

    static signed char Callback(FSOUND_STREAM* stream, void*, int, void* self) {
        auto* chain = static_cast<Chain*>(self);
        EXPECT_EQ(stream, chain->current.load());
        EXPECT_TRUE(FSOUND_Stream_Stop(stream));
        EXPECT_TRUE(FSOUND_Stream_Close(stream));
        chain->current = nullptr;
        if (!chain->next.empty()) {
            chain->current =
                FSOUND_Stream_Open(chain->next.front().c_str(), kPlayerStreamMode, 0, 0);
            chain->next.erase(chain->next.begin());
            EXPECT_TRUE(FSOUND_Stream_SetEndCallback(chain->current, &Chain::Callback, chain));
            EXPECT_EQ(FSOUND_Stream_Play(FSOUND_FREE, chain->current), 0);
            FSOUND_SetVolume(0, 255);
        }
        ++chain->ended;
        return 1;
    }
};

TEST_F(SoundCallbackTest, CallbackClosesOpensAndPlaysTheNextStreamWithoutAGap) {
    const std::string a = PlaceFixture("big_picture");
    const std::string b = PlaceFixture("cbr_44k_stereo");
    Chain chain{this, {b, a}};
    chain.current = FSOUND_Stream_Open(a.c_str(), kPlayerStreamMode, 0, 0);
    FSOUND_Stream_SetEndCallback(chain.current, &Chain::Callback, &chain);
    const std::size_t start = host_->heardFrames();
    ASSERT_EQ(FSOUND_Stream_Play(FSOUND_FREE, chain.current), 0);
    Run(25000);
    EXPECT_EQ(chain.ended, 3);
    EXPECT_EQ(chain.current, nullptr);
    // 5 + 10 + 5 seconds of tone, with no silence where one stream followed another.
    const std::size_t end = start + 20 * kPlayerMixRate;
    const auto heard = host_->heard();
    for (std::size_t at = start; at + 220 < end; at += 220) {
        ASSERT_GT(LeftRms(heard, at, at + 220), 5000) << "silence at frame " << at - start;
    }
    EXPECT_EQ(Rms(end, end + 2205), 0);
}

// The same on an output that plays on its own thread: a sound card pulling from the ready
// buffer, or a sound server written to ahead.
class SoundCallbackOutputTest : public SoundTest,
                                public ::testing::WithParamInterface<SoundTestHost::Output> {};

INSTANTIATE_TEST_SUITE_P(CardAndServer, SoundCallbackOutputTest,
                         ::testing::Values(SoundTestHost::Output::Thread,
                                           SoundTestHost::Output::Server),
                         [](const auto& info) {
                             return info.param == SoundTestHost::Output::Thread ? "Card" : "Server";
                         });

TEST_P(SoundCallbackOutputTest, EndsArriveAndTheNextStreamFollowsOnTheOutputsOwnThread) {
    Boot(GetParam());
    const std::string a = PlaceFixture("big_picture");
    Chain chain{this, {a}};
    // The library's thread stops before `chain`, which its callback uses, goes away, also
    // when an assertion ends the test early.
    struct StopLibrary {
        std::unique_ptr<TestDevice>& device;
        ~StopLibrary() { device.reset(); }
    } stopLibrary{device_};
    chain.current = FSOUND_Stream_Open(a.c_str(), kPlayerStreamMode, 0, 0);
    FSOUND_Stream_SetEndCallback(chain.current, &Chain::Callback, &chain);
    ASSERT_TRUE(FSOUND_Stream_SetTime(chain.current, 4500));
    ASSERT_EQ(FSOUND_Stream_Play(FSOUND_FREE, chain.current), 0);
    // The first stream ends after half a second of sound, the second plays from its start.
    // A card plays faster than real time.
    ASSERT_TRUE(WaitFor([&] { return chain.ended == 1; }));
    FSOUND_STREAM* second = chain.current;
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(WaitFor([&] { return FSOUND_Stream_GetTime(second) >= 1000; }));
    EXPECT_TRUE(FSOUND_Stream_Stop(second));
    const int stoppedAt = FSOUND_Stream_GetTime(second);
    EXPECT_GE(stoppedAt, 1000);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(FSOUND_Stream_GetTime(second), stoppedAt);
    EXPECT_TRUE(FSOUND_SetVolume(0, 100));
    EXPECT_EQ(FSOUND_Stream_Play(FSOUND_FREE, second), 0);
    EXPECT_TRUE(FSOUND_Stream_SetTime(second, 4800));
    EXPECT_TRUE(WaitFor([&] { return chain.ended == 2; }));
    EXPECT_EQ(chain.current, nullptr);
}

TEST_P(SoundCallbackOutputTest, StaysOpenWhileAStreamIsOpenAndClosesAfterTheLast) {
    Boot(GetParam());
    FSOUND_STREAM* stream = OpenFixture("big_picture");
    ASSERT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    ASSERT_TRUE(WaitFor([&] { return FSOUND_Stream_GetTime(stream) >= 1000; }));
    EXPECT_TRUE(FSOUND_Stream_Stop(stream));
    const int stoppedAt = FSOUND_Stream_GetTime(stream);
    // Paused longer than an idle output lingers, the card stays open: a resume opens nothing.
    // (How soon it is heard depends on the machine's load; the figures measure that.)
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_TRUE(host_->isOpen());
    const std::size_t resumedAt = host_->heardFrames();
    ASSERT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    ASSERT_TRUE(WaitFor([&] { return host_->heardFrames() >= resumedAt + 8820; }));
    EXPECT_EQ(host_->opens(), 1);
    EXPECT_GT(Rms(resumedAt + 4410, resumedAt + 8820), 5000);
    ASSERT_TRUE(WaitFor([&] { return FSOUND_Stream_GetTime(stream) >= stoppedAt + 500; }));

    // With no stream left open it closes a while later, and opens again for the next.
    FSOUND_Stream_Stop(stream);
    FSOUND_Stream_Close(stream);
    ASSERT_TRUE(WaitFor([&] { return !host_->isOpen(); }));
    const std::size_t reopenedAt = host_->heardFrames();
    stream = OpenFixture("big_picture");
    ASSERT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    ASSERT_TRUE(WaitFor([&] { return host_->heardFrames() >= reopenedAt + 2205; }));
    EXPECT_EQ(host_->opens(), 2);
    EXPECT_GT(Rms(reopenedAt, reopenedAt + 2205), 5000);  // its first pull is the tone
    FSOUND_Stream_Close(stream);
}

}  // namespace
}  // namespace gyrola::test
