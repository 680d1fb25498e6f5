// The library's calls at their edges: before the start, the start and its faults, bad
// handles and parameters, and files that are not music.
#include <sys/stat.h>

#include <fstream>

#include "sound/test_hooks.h"
#include "sound_test_support.h"

namespace gyrola::test {
namespace {

using Output = SoundTestHost::Output;

class SoundApiTest : public SoundTest {
  protected:
    // Does nothing, so that each test chooses its own output, and whether the library is started,
    // before anything runs.
    void SetUp() override {}
};

TEST_F(SoundApiTest, EveryCallBeforeInitFailsWithCode2) {
    Boot(Output::Clock, /*init=*/false);
    // Not a real stream. The calls below must notice that the library is not started before they
    // look at the handle, or the code would be the one for a bad parameter.
    const auto bogus = reinterpret_cast<FSOUND_STREAM*>(std::uintptr_t{1});
    EXPECT_EQ(FSOUND_Stream_Open(PlaceFixture("cbr_44k_stereo").c_str(), kPlayerStreamMode, 0, 0),
              nullptr);
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_UNINITIALIZED);
    // Each entry turns its call's own failure value (false, 0 or -1) into false, so one loop can
    // check them all.
    const std::vector<std::pair<const char*, std::function<bool()>>> calls = {
        {"SetEndCallback", [&] { return FSOUND_Stream_SetEndCallback(bogus, nullptr, nullptr); }},
        {"GetLengthMs", [&] { return FSOUND_Stream_GetLengthMs(bogus) != 0; }},
        {"Play", [&] { return FSOUND_Stream_Play(FSOUND_FREE, bogus) != -1; }},
        {"SetVolume", [&] { return FSOUND_SetVolume(0, 255); }},
        {"GetTime", [&] { return FSOUND_Stream_GetTime(bogus) != 0; }},
        {"SetTime", [&] { return FSOUND_Stream_SetTime(bogus, 0); }},
        {"Stop", [&] { return FSOUND_Stream_Stop(bogus); }},
        {"Close", [&] { return FSOUND_Stream_Close(bogus); }},
    };
    for (const auto& [name, call] : calls) {
        // Without this, a call that failed but set no code would still pass on the one left by the
        // call before it.
        FSOUND_SetBufferSize(5);  // sets a different code first
        EXPECT_FALSE(call()) << name;
        EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_UNINITIALIZED) << name;
    }
    // Calls refused for want of a start are not file failures, so the fatal file flag stays clear.
    EXPECT_FALSE(FSOUND_File_HasFatalErrorOccurred());
}

TEST_F(SoundApiTest, InitFaultHookFailsTheNextAttemptsThenInitSucceedsOnce) {
    Boot(Output::Clock, /*init=*/false);
    // Ten attempts are to fail with code 25. The loop uses up exactly ten, so the Init after it is
    // the eleventh and goes through.
    device::sound::FailNextInits(10, 25);
    for (int i = 0; i < 10; ++i) {
        EXPECT_FALSE(FSOUND_Init(kPlayerMixRate, 48, 2)) << i;
        EXPECT_EQ(FSOUND_GetError(), 25);
    }
    EXPECT_TRUE(FSOUND_Init(kPlayerMixRate, 48, 2));
    EXPECT_EQ(host_->spec().channels, 2);
    // A second start is refused and the running library stays; so is a late buffer size.
    EXPECT_FALSE(FSOUND_Init(44100, 48, 2));
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_BUSY);
    EXPECT_FALSE(FSOUND_SetBufferSize(100));
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_BUSY);
    // Opening a stream shows that the refused second start did not shut down or reset the running
    // library.
    EXPECT_NE(OpenFixture("cbr_44k_stereo"), nullptr);
}

TEST_F(SoundApiTest, DeviceBufferStaysShortAndBadArgumentsAreRefused) {
    Boot(Output::Clock, /*init=*/false);
    EXPECT_FALSE(FSOUND_SetBufferSize(0));
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
    EXPECT_TRUE(FSOUND_SetBufferSize(100));
    // A refused Init must leave the library unstarted: the next one is again judged on its
    // parameters instead of failing as busy, and the last one succeeds.
    EXPECT_FALSE(FSOUND_Init(0, 48, 2));
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
    EXPECT_FALSE(FSOUND_Init(kPlayerMixRate, 0, 2));
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
    EXPECT_TRUE(FSOUND_Init(44100, 4, 2));
    // Whatever buffering is asked for, a change is heard within a short device buffer.
    EXPECT_GT(host_->spec().bufferFrames, 0);
    // At 44100 frames a second, 480 frames are about 11 ms, while the 100 ms asked for above would
    // be 4410.
    EXPECT_LE(host_->spec().bufferFrames, 480);
}

TEST_F(SoundApiTest, TheLibraryMixesAtTheOutputsRateOrTheOneTheDeviceAsksFor) {
    // The rate the player passes is what a handheld could afford; the output's own counts.
    for (const int rate : {48000, 44100, 8000}) {
        // The old device has to be gone before the new one is built. Assignment alone would
        // construct the new device first and leave both alive for a while.
        device_.reset();
        device_ = std::make_unique<TestDevice>(
            nullptr, SoundTestHost::Make(Output::Clock, &host_, true, rate));
        ASSERT_TRUE(FSOUND_Init(kPlayerMixRate, 48, 2));
        EXPECT_EQ(host_->spec().rate, rate);
        FSOUND_STREAM* stream = OpenFixture("cbr_48k_stereo");
        ASSERT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
        Run(1000);
        // One second of clock gives one second of frames at the output's rate, 8000 for the 8000
        // output, yet the stream's own time reads 1000 ms at each rate.
        EXPECT_EQ(host_->heardFrames(), std::size_t(rate));
        EXPECT_EQ(FSOUND_Stream_GetTime(stream), 1000);
    }
    // The device's --mix-rate is what the output is asked for.
    device_.reset();
    device_ = std::make_unique<TestDevice>([](device::Options& o) { o.mixRate = 32000; },
                                           SoundTestHost::Make(Output::Clock, &host_));
    ASSERT_TRUE(FSOUND_Init(kPlayerMixRate, 48, 2));
    EXPECT_EQ(host_->spec().rate, 32000);
}

TEST_F(SoundApiTest, InitFailsWithCode3WhenNoOutputDeviceOpens) {
    Boot(Output::None, /*init=*/false);
    EXPECT_FALSE(FSOUND_Init(kPlayerMixRate, 48, 2));
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INIT);
    EXPECT_EQ(FSOUND_Stream_Open("\\a.mp3", kPlayerStreamMode, 0, 0), nullptr);
    // The failed Init left nothing running, so Open reports the missing start before it considers
    // whether the file exists.
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_UNINITIALIZED);
}

TEST_F(SoundApiTest, NullAndClosedStreamsAndBadChannelsFailHarmlesslyWithCode14) {
    Boot();
    FSOUND_STREAM* closed = OpenFixture("cbr_44k_stereo");
    ASSERT_NE(closed, nullptr);
    ASSERT_TRUE(FSOUND_Stream_Close(closed));
    // A null stream and one already closed must behave alike. The code is checked after the first
    // and last calls; those between are checked by their return values.
    for (FSOUND_STREAM* stream : {static_cast<FSOUND_STREAM*>(nullptr), closed}) {
        EXPECT_FALSE(FSOUND_Stream_SetEndCallback(stream, nullptr, nullptr));
        EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
        EXPECT_EQ(FSOUND_Stream_GetLengthMs(stream), 0);
        EXPECT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), -1);
        EXPECT_EQ(FSOUND_Stream_GetTime(stream), 0);
        EXPECT_FALSE(FSOUND_Stream_SetTime(stream, 1000));
        EXPECT_FALSE(FSOUND_Stream_Stop(stream));
        EXPECT_FALSE(FSOUND_Stream_Close(stream));
        EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
    }
    FSOUND_STREAM* open = OpenFixture("cbr_44k_stereo");
    ASSERT_NE(open, nullptr);
    EXPECT_NE(open, closed);  // a handle is never reused
    // Channels count from 0, so 48 is one past the last of a 48-channel start. -2 is tried because
    // -1 is FSOUND_FREE, which asks for any free channel.
    EXPECT_EQ(FSOUND_Stream_Play(48, open), -1);
    EXPECT_EQ(FSOUND_Stream_Play(-2, open), -1);
    EXPECT_FALSE(FSOUND_SetVolume(48, 100));
    // 255 is the loudest volume, so 256 is the first value out of range.
    EXPECT_FALSE(FSOUND_SetVolume(0, 256));
    EXPECT_FALSE(FSOUND_Stream_SetTime(open, -1));
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
    EXPECT_EQ(FSOUND_Stream_Open(nullptr, kPlayerStreamMode, 0, 0), nullptr);
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_INVALID_PARAM);
}

TEST_F(SoundApiTest, FilesThatAreNotMusicFailToOpenWithTheirCode) {
    Boot();
    struct Case {
        std::string path;
        int error;
    };
    // The name looks like music but is a directory, which must be reported as not found, the same
    // as a missing file.
    std::filesystem::create_directory(device_->storage() / "folder.mp3");
    // A named pipe that nothing writes to: the open must not wait for a writer.
    ASSERT_EQ(mkfifo((device_->storage() / "pipe.mp3").c_str(), 0600), 0);
    // Paths that lead to no regular file inside the storage give not found, including one that
    // climbs out with two dots and one holding byte 0xFF, which no UTF-8 text contains. Files that
    // open but hold no music give a format error, and the pipe gives a bad file error.
    const std::vector<Case> cases = {
        {"\\missing.mp3", FMOD_ERR_FILE_NOTFOUND},
        {"\\nowhere\\missing.mp3", FMOD_ERR_FILE_NOTFOUND},
        {"\\folder.mp3", FMOD_ERR_FILE_NOTFOUND},
        {"\\..\\escape.mp3", FMOD_ERR_FILE_NOTFOUND},
        {"\\bad\xff.mp3", FMOD_ERR_FILE_NOTFOUND},
        {PlaceFixture("empty"), FMOD_ERR_FILE_FORMAT},
        {PlaceFixture("text"), FMOD_ERR_FILE_FORMAT},
        {"\\pipe.mp3", FMOD_ERR_FILE_BAD},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FSOUND_Stream_Open(c.path.c_str(), kPlayerStreamMode, 0, 0), nullptr) << c.path;
        EXPECT_EQ(FSOUND_GetError(), c.error) << c.path;
    }
}

TEST_F(SoundApiTest, DamagedOrCutFilesPlayWhatTheyCanToTheirEnd) {
    Boot();
    for (const char* name : {"truncated", "damaged", "big_picture", "no_xing"}) {
        FSOUND_STREAM* stream = OpenFixture(name);
        ASSERT_NE(stream, nullptr) << name;
        // Starts at zero for each file. The callback is a plain function without captures, so it
        // reaches this counter through the user data pointer.
        int ends = 0;
        FSOUND_Stream_SetEndCallback(
            stream,
            [](FSOUND_STREAM*, void*, int, void* count) -> signed char {
                ++*static_cast<int*>(count);
                return 1;
            },
            &ends);
        // The host's frame count keeps growing from file to file, so the sound of this one is
        // measured from here.
        const std::size_t from = host_->heardFrames();
        ASSERT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), 0) << name;
        // Twelve seconds run past the end of each file; big_picture, for one, lasts five. Exactly
        // one end must have arrived by then, neither none nor a second.
        Run(12000);
        EXPECT_EQ(ends, 1) << name;
        // At 44100 frames a second this window covers 50 to 100 ms after the start, which leaves
        // out the first moments of playing.
        EXPECT_GT(Rms(from + 2205, from + 4410), 3000) << name;  // the tone plays
        EXPECT_TRUE(FSOUND_Stream_Stop(stream));
        EXPECT_TRUE(FSOUND_Stream_Close(stream));
        // Bad or missing music data is not a failure to read the file, so playing through it must
        // not raise the fatal flag.
        EXPECT_FALSE(FSOUND_File_HasFatalErrorOccurred()) << name;
    }
}

}  // namespace
}  // namespace gyrola::test
