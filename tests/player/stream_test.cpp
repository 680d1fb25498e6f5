// Stream control on the real sound library: starting it, pause and resume as heard in the
// WAV output, reopening after a file failure, and end notices that come too late.
#include <gtest/gtest.h>

#include <cmath>

#include "core/input.h"
#include "face_reference.h"
#include "nav/browser.h"
#include "platform/user_fixture.h"
#include "playback/sound.h"
#include "playback_helpers.h"
#include "sound/test_hooks.h"
#include "support/temp_dir.h"

namespace gyrola::test {
namespace {

TEST(SoundErrorTextTest, NamesEveryLibraryError) {
    // The index is the library's error code, so the order matters. Adjacent literals without a
    // comma form one entry, as in the parenthesised text.
    const char* const texts[] = {
        "No errors",
        "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first.",
        "This command failed because FSOUND_Init was not called",
        "Error initializing output device.",
        "The output device is already in use and cannot be reused.",
        "Playing the sound failed.",
        ("Soundcard does not support the features needed for this soundsystem (16bit stereo "
         "output)"),
        "Error setting cooperative level for hardware.",
        "Error creating hardware sound buffer.",
        "File not found",
        "Unknown file format",
        "Error loading file",
        "Not enough memory ",
        "The version number of this file format is not supported",
        "An invalid parameter was passed to this function",
        "Tried to use an EAX command on a non EAX enabled channel or output.",
        "Failed to allocate a new channel",
        "Recording not supported on this device",
        "Required Mediaplayer codec is not installed",
    };
    for (unsigned int code = 0; code < 19; ++code) {
        EXPECT_STREQ(SoundErrorText(code), texts[code]) << code;
    }
    // The first code past the table, one further out, and the largest value, which is what -1
    // becomes as unsigned.
    for (unsigned int code : {19u, 25u, 0xFFFFFFFFu}) {
        EXPECT_STREQ(SoundErrorText(code), "Unknown error") << code;
    }
}

// The start-up with the library refusing its first `failures` starts with error `error`:
// what the message box said (the headless host writes it on stderr) and how long it took.
struct StartOutcome {
    std::string box;
    std::uint64_t waitedMs;
};
// The failures are set before Start(), where the library is first initialised. The wait is
// measured on the device's clock. Start() is checked with EXPECT because gtest's ASSERT macros
// cannot be used in a function that returns a value.
StartOutcome StartWithFailingInits(PlayerDevice& player, int failures, int error) {
    device::sound::FailNextInits(failures, error);
    testing::internal::CaptureStderr();
    const std::uint64_t before = player.device().clock.Now();
    EXPECT_TRUE(player.Start());
    return {testing::internal::GetCapturedStderr(), player.device().clock.Now() - before};
}

TEST(InitSoundTest, TheEleventhAttemptStillStartsTheLibrary) {
    PlayerDevice player;
    const StartOutcome outcome = StartWithFailingInits(player, 10, FMOD_ERR_INIT);
    EXPECT_EQ(outcome.box, "");
    // Ten failures cost 1000 ms, or 100 ms for each on average. Eleven failures in the next test
    // cost the same, so nothing is waited after the last attempt.
    EXPECT_EQ(outcome.waitedMs, 1000u);
    // A refused second initialisation with the busy error proves that the library really runs.
    EXPECT_FALSE(FSOUND_Init(22050, 48, 2)) << "already running";
    EXPECT_EQ(FSOUND_GetError(), FMOD_ERR_BUSY);
}

TEST(InitSoundTest, ElevenFailuresShowTheErrorInABox) {
    const std::pair<int, std::string> cases[] = {
        {25, "Sound System Error: Unknown error\n"},
        {FMOD_ERR_OUTPUT_FORMAT,
         "Sound System Error: Soundcard does not support the features needed for this "
         "soundsystem (16bit stereo output)\n"},
    };
    for (const auto& [error, box] : cases) {
        // A new device for each case, so both start with the library not yet running.
        PlayerDevice player;
        const StartOutcome outcome = StartWithFailingInits(player, 11, error);
        EXPECT_EQ(outcome.box, box);
        EXPECT_EQ(outcome.waitedMs, 1000u);
    }
}

// On the desktop, where a person answers it, the box waits on the device's screen over the
// face, which is painted first and whole again once the box is closed.
TEST(InitSoundTest, AnsweredByAPersonTheBoxWaitsOverThePaintedFace) {
    // Set by the factory below while the device is built. The device then owns the host, so this
    // pointer is good only as long as the player.
    FakeHost* host = nullptr;
    PlayerDevice player({}, PlayerResources(), [&](device::Device& device) {
        auto made = std::make_unique<FakeHost>(device);
        host = made.get();
        host->interactive = true;
        return made;
    });
    // Checks inside the script would be skipped silently if no box came up; this flag shows that
    // they ran.
    bool shown = false;
    host->script = {[&] {
        shown = true;
        const device::Screen& screen = player.device().screen;
        EXPECT_NE(screen.At(120, 12), 0u) << "the status bar is painted";
        EXPECT_NE(screen.At(60, 300), 0u) << "and the wheel";
        // Answers the box. Without a key it would go on waiting and Start() would not return.
        device::input::Key(VK_RETURN);
    }};
    device::sound::FailNextInits(11, FMOD_ERR_INIT);
    ASSERT_TRUE(player.Start());
    using Boxes = std::vector<std::pair<std::u16string, std::u16string>>;
    EXPECT_EQ(host->boxes, (Boxes{{u"Sound System Error", u"Error initializing output device."}}));
    EXPECT_TRUE(shown);
    EXPECT_EQ(FaceDiff(player.device().screen, ExpectedFace()), "");
}

using StreamTest = PlaybackTest;

TEST_F(StreamTest, VolumeIsKeptOnlyWhileAStreamIsOpen) {
    Choose(u"Alpha");
    ApplyVolume(100);
    EXPECT_EQ(g_app.volume, 100);
    CloseStream();
    // Differs from the stored 100, so a value kept by mistake would show.
    ApplyVolume(80);
    EXPECT_EQ(g_app.volume, 100) << "no stream: the value is not stored";
}

TEST_F(StreamTest, FileErrorWhilePlayingReopensAtTheShownPosition) {
    Choose(u"Delta");
    Run(2300);
    // Whole seconds: 2300 / 1000 gives 2, so the reopened stream starts at 2000 ms and the last
    // 300 ms are heard again.
    g_app.positionSec = StreamMs() / 1000;  // as the tick keeps it
    FSOUND_STREAM* failed = g_app.stream;
    ASSERT_TRUE(device::sound::FailStreamFile(failed));
    // Time passes so that the library runs into the failed file. Unlike Run(), Advance() handles
    // no messages, so the test itself calls the reopening.
    Advance(300);
    ASSERT_TRUE(FSOUND_File_HasFatalErrorOccurred());
    ReopenCurrentTrack();
    EXPECT_NE(g_app.stream, failed);
    EXPECT_EQ(OpenTrack(), 3);
    EXPECT_FALSE(g_app.paused);
    EXPECT_EQ(StreamMs(), 2000);
    Run(500);
    EXPECT_EQ(StreamMs(), 2500) << "plays on";
}

TEST_F(StreamTest, FileErrorWhilePausedReopensTheTrackStopped) {
    Choose(u"Delta");
    Run(2300);
    TogglePause();
    // Pausing keeps the position in milliseconds, so here nothing is lost to whole seconds as in
    // the test above.
    ASSERT_EQ(g_app.resumeMs, 2300);
    ASSERT_TRUE(device::sound::FailStreamFile(g_app.stream));
    Advance(300);
    ASSERT_TRUE(FSOUND_File_HasFatalErrorOccurred());
    ReopenCurrentTrack();
    EXPECT_TRUE(g_app.streamOpen);
    EXPECT_TRUE(g_app.paused);
    Run(1000);
    // The reopened stream stands at 0 while paused. The kept 2300 ms are applied only by the next
    // TogglePause(), and 500 ms later the stream is at 2800.
    EXPECT_EQ(StreamMs(), 0) << "stays stopped";
    TogglePause();
    EXPECT_EQ(StreamMs(), 2300);
    Run(500);
    EXPECT_EQ(StreamMs(), 2800);
}

TEST_F(StreamTest, AnEndNoticeForAStreamAlreadyLeftIsIgnored) {
    Choose(u"Delta");
    // Run to the end of Delta (5.5 s) without handling the notice it posts.
    Advance(5600);
    MSG msg;
    // PM_NOREMOVE only proves that the notice waits. It has to stay in the queue for the Pump()
    // after NextTrack(), which then delivers it for the stream already left.
    ASSERT_TRUE(PeekMessageW(&msg, g_app.hwndMain, WM_STREAM_END, WM_STREAM_END, PM_NOREMOVE));
    NextTrack();  // FORWARD, pressed as the track ended
    EXPECT_EQ(OpenTrack(), 4);
    player->Pump();
    // Taking the late notice as the end of the new track would move on once more, past 4.
    EXPECT_EQ(OpenTrack(), 4) << "one step, not two";
    EXPECT_EQ(g_app.queuePos, 4);
}

TEST_F(StreamTest, ALongPathOfManyBytesReachesTheLibraryWhole) {
    // 247 characters, 727 bytes in the device's ANSI code page (UTF-8).
    std::string word;
    std::u16string wide;
    for (int i = 0; i < 80; ++i) {
        word += "\xE9\x9F\xB3";  // U+97F3, three bytes
        wide += u'\u97F3';
    }
    const auto folder = player->test().storage() / word / word;
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(TrackFixture(1), folder / (word + ".mp3"));
    // The device's path starts at the storage folder and ends in a backslash, the form in which
    // browsePath holds a folder.
    const std::u16string path = u"\\" + wide + u"\\" + wide + u"\\";
    StringCchCopyW(g_app.browsePath, PATH_CAPACITY, path.c_str());
    ListFolder(Lcd(IDC_LIST), g_app.browsePath);
    Select(0);
    OnCenterButton();
    player->Pump();
    // The number of the fixture copied above, so the file was really opened through its long path.
    EXPECT_EQ(OpenTrack(), 1);
    // The opened file is appended to the path with a closing backslash, making 248 characters that
    // must fit in PATH_CAPACITY with their terminator.
    EXPECT_EQ(std::u16string(g_app.browsePath), path + wide + u".mp3\\");
}

TEST_F(StreamTest, TogglePauseWithoutAStreamDoesNothing) {
    // With no stream there is nothing to pause. If the flag were set anyway, a track chosen later
    // could find the player already paused.
    TogglePause();
    EXPECT_FALSE(g_app.paused);
    EXPECT_FALSE(g_app.streamOpen);
}

}  // namespace
}  // namespace gyrola::test
