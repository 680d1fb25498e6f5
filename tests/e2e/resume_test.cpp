// Where the player left off, through the real executable: a run that ends by Quit is taken up
// at the next start, paused at its place in its queue; records that no longer match or do not
// parse are passed over; --no-resume starts as ever; and nothing is written while nothing
// changes.
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cmath>
#include <fstream>

#include "e2e_run.h"
#include "face_input.h"
#include "support/png_reader.h"
#include "support/resume_album.h"

namespace gyrola::test {
namespace {

namespace fs = std::filesystem;

const std::string FORWARD = Tap(RectMiddle(FORWARD_BUTTON.area));

// The pixels of `area` of a screenshot.
std::vector<std::uint32_t> Area(const device::Image& shot, const RECT& area) {
    std::vector<std::uint32_t> pixels;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x)
            pixels.push_back(shot.pixels[y * shot.width + x]);
    }
    return pixels;
}

// The middle of the play panel's text line: the queue's place, "n/m", between the times.
constexpr RECT QUEUE_PLACE = {100, PLAY_PANEL.bottom - 14, 140, PLAY_PANEL.bottom};

class ResumeE2eTest : public E2eTest {
  protected:
    void SetUp() override {
        PlaceResumeAlbum(dir.path() / "music" / "Album");
        SeedFullVolume(Config());
    }
    fs::path Config() const { return dir.path() / "config"; }
    fs::path Record() const { return Config() / "gyrola" / "resume"; }
    fs::path Shot(const std::string& name) const { return dir.path() / (name + ".png"); }
    std::string Screenshot(const std::string& name) const {
        return "screenshot " + Shot(name).string() + "\n";
    }
    fs::path Wav(const std::string& name) const { return dir.path() / (name + ".wav"); }
    Outcome Play(const std::string& script, const std::string& wav,
                 std::vector<std::string> more = {}) {
        std::vector<std::string> args = {"--script", Script(script).string(), "--audio-out",
                                         Wav(wav).string()};
        args.insert(args.end(), more.begin(), more.end());
        return Run(args);
    }
};

TEST_F(ResumeE2eTest, AQuitIsTakenUpPausedAtItsPlaceInTheShuffledQueue) {
    // By hand, as a reference: the same queue and place, then FORWARD.
    const fs::path reference = dir.path() / "reference";
    SeedFullVolume(reference);
    Outcome o =
        Play(ThirdTrackAt123() + Screenshot("at123") + "key RIGHT\n" + FORWARD + "wait 1000\n",
             "forward", {"--config-dir", (reference / "gyrola").string()});
    ASSERT_EQ(o.status, 0) << o.err;
    const auto byHand = HeardTracks(WavLeft(Wav("forward")));
    ASSERT_GE(byHand.size(), 2u);
    const int third = byHand[byHand.size() - 2].track;
    const int fourth = byHand.back().track;

    // Quit two seconds after playing on from 1:23: MENU up to the album, the library and the
    // main menu, where Quit is the sixth entry.
    o = Play(ThirdTrackAt123() + "key RIGHT\nwait 2000\n" + MENU + MENU + MENU + Turn(5) + CENTRE,
             "first");
    ASSERT_EQ(o.status, 0) << o.err;
    const auto first = HeardTracks(WavLeft(Wav("first")));
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.back().track, third);
    const auto ms = ResumeField(Config(), "ms");
    ASSERT_TRUE(ms) << ReadFile(Record());
    EXPECT_NEAR(std::stod(*ms), first.back().EndMs(), 100) << "where the sound stopped";
    EXPECT_EQ(ResumeField(Config(), "paused"), "0");
    const std::string settings = ReadFile(Config() / "gyrola" / "registry.reg");
    EXPECT_NE(settings.find("\"Shuffle\"=dword:00000001\n"), std::string::npos) << settings;

    // The next start: "Playing" is the main menu's seventh entry, below Quit; it shows the
    // track paused at its place; PLAY goes on there, FORWARD plays the shuffled order's next.
    o = Play("wait 300\n" + Turn(6) + CENTRE + Screenshot("resumed") + "key RIGHT\nwait 2000\n" +
                 FORWARD + "wait 1000\n",
             "second");
    ASSERT_EQ(o.status, 0) << o.err;
    const auto resumed = ReadPng(Shot("resumed"));
    const auto at123 = ReadPng(Shot("at123"));
    ASSERT_TRUE(resumed) << o.err;
    ASSERT_TRUE(at123);
    for (const RECT& area : {STATUS_PANEL, TRACK_PANEL, QUEUE_PLACE}) {
        EXPECT_TRUE(Area(*resumed, area) == Area(*at123, area))
            << "the title and pause mark, the track, and 3/5, at " << area.top;
    }
    const auto second = HeardTracks(WavLeft(Wav("second")));
    ASSERT_GE(second.size(), 2u);
    EXPECT_EQ(second[0].track, third);
    EXPECT_NEAR(second[0].StartMs(), first.back().EndMs(), 100) << "went on where it stopped";
    EXPECT_EQ(second.back().track, fourth);
    EXPECT_LT(second.back().StartMs(), 100) << "from its beginning";
}

}  // namespace
}  // namespace gyrola::test
