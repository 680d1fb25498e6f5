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
#include "support/reference_picture.h"
#include "support/resume_album.h"

namespace gyrola::test {
namespace {

namespace fs = std::filesystem;

const std::string FORWARD = Tap(RectMiddle(FORWARD_BUTTON.area));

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
        EXPECT_TRUE(Crop(*resumed, area).pixels == Crop(*at123, area).pixels)
            << "the title and pause mark, the track, and 3/5, at " << area.top;
    }
    const auto second = HeardTracks(WavLeft(Wav("second")));
    ASSERT_GE(second.size(), 2u);
    EXPECT_EQ(second[0].track, third);
    EXPECT_NEAR(second[0].StartMs(), first.back().EndMs(), 100) << "went on where it stopped";
    EXPECT_EQ(second.back().track, fourth);
    EXPECT_LT(second.back().StartMs(), 100) << "from its beginning";
}

// The lines of `err` that say something of the resume record.
int ResumeLines(const std::string& err) {
    int lines = 0;
    for (std::size_t at = err.find("gyrola: resume: "); at != std::string::npos;
         at = err.find("gyrola: resume: ", at + 1)) {
        ++lines;
    }
    return lines;
}

TEST_F(ResumeE2eTest, ARecordThatNoLongerFitsIsPassedOverAndNoResumeStartsAsEver) {
    const std::string start = "wait 300\n" + Screenshot("start");
    ASSERT_EQ(Play(start, "today").status, 0);
    const std::string today = ReadFile(Shot("start"));
    ASSERT_FALSE(today.empty());
    ASSERT_EQ(Play(ThirdTrackAt123(), "made").status, 0);
    const std::string record = ReadFile(Record());
    const std::string settings = ReadFile(Config() / "gyrola" / "registry.reg");
    ASSERT_FALSE(record.empty());

    Outcome o = Play(start, "clean", {"--no-resume"});
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(ReadFile(Shot("start")), today) << "the first screenshot, byte for byte";
    EXPECT_EQ(ResumeLines(o.err), 0) << o.err;
    EXPECT_EQ(ReadFile(Record()), record) << "kept for a later start";

    const fs::path album = dir.path() / "music" / "Album";
    const std::string file = ResumeField(Config(), "file").value_or("");
    ASSERT_FALSE(file.empty());
    const struct {
        const char* what;
        std::function<void()> change;  // done to the record's world before the start
        std::function<void()> undo;
        bool movedAside;
    } cases[] = {
        {"its file removed", [&] { fs::rename(album / file, dir.path() / file); },
         [&] { fs::rename(dir.path() / file, album / file); }, false},
        {"its folder changed", [&] { fs::copy_file(album / "01.mp3", album / "00.mp3"); },
         [&] { fs::remove(album / "00.mp3"); }, false},
        {"its folder gone", [&] { fs::rename(album, dir.path() / "away"); },
         [&] { fs::rename(dir.path() / "away", album); }, false},
        {"garbage", [&] { std::ofstream(Record()) << "\x01\xfe garbage"; }, [] {}, true},
        {"cut short", [&] { std::ofstream(Record()) << record.substr(0, record.size() / 2); },
         [] {}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = (c.change(), ReadFile(Record()));
        o = Play(start, "case");
        EXPECT_EQ(o.status, 0);
        EXPECT_EQ(ReadFile(Shot("start")), today) << "started as ever";
        EXPECT_EQ(ResumeLines(o.err), 1) << o.err;
        EXPECT_EQ(ReadFile(Config() / "gyrola" / "registry.reg"), settings);
        int aside = 0;
        for (const auto& entry : fs::directory_iterator(Config() / "gyrola")) {
            if (!entry.path().filename().string().starts_with("resume.bad-")) continue;
            ++aside;
            EXPECT_EQ(ReadFile(entry.path()), before) << "kept as it was";
            fs::remove(entry.path());
        }
        EXPECT_EQ(aside, c.movedAside ? 1 : 0);
        EXPECT_EQ(fs::exists(Record()), !c.movedAside) << "a record that fits no more is left";
        c.undo();
        std::ofstream(Record()) << record;
    }
}

// What the config folder saw: each name closed after writing or moved into place, in order.
std::vector<std::string> Changes(int watch) {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[65536];
    for (;;) {
        const ssize_t got = read(watch, buffer, sizeof buffer);
        if (got <= 0) return names;
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0) names.emplace_back(event->name);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
}

// Paused for a minute, then a minute in the menus, then a minute of a track played from its
// start: screenshots written into the config folder mark where each minute ends.
TEST_F(ResumeE2eTest, NothingIsWrittenWhileNothingChangesAndPlayWritesEveryFifteenSeconds) {
    const fs::path folder = Config() / "gyrola";
    const auto mark = [&](int n) {
        return "screenshot " + (folder / ("mark" + std::to_string(n) + ".png")).string() + "\n";
    };
    const std::string script = ThirdTrackAt123() + mark(0) + "wait 60000\n" + mark(1) + MENU +
                               MENU + MENU + Turn(1) + "wait 60000\n" + mark(2) + Turn(5) + CENTRE +
                               "key RIGHT\n" + FORWARD + mark(3) + "wait 60000\n" + mark(4);
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO), 0);
    const Outcome o = Play(script, "minutes");
    ASSERT_EQ(o.status, 0) << o.err;
    const auto names = Changes(watch);
    close(watch);

    // A screenshot is written under a name of its own and moved into place.
    std::vector<std::vector<std::string>> phases(1);
    for (const std::string& name : names) {
        if (name.starts_with(".mark")) continue;
        if (name.starts_with("mark")) {
            phases.emplace_back();
        } else {
            phases.back().push_back(name);
        }
    }
    ASSERT_EQ(phases.size(), 6u) << testing::PrintToString(names);
    EXPECT_EQ(phases[1], std::vector<std::string>{}) << "paused for a minute";
    EXPECT_EQ(phases[2], std::vector<std::string>{}) << "a minute in the menus";
    // Each write is a temporary file closed and moved into place: one at the resume, one at
    // the next track's start, and then one each 15 s of play.
    EXPECT_EQ(phases[3],
              (std::vector<std::string>{"resume.tmp", "resume", "resume.tmp", "resume"}));
    const auto writes = std::count(phases[4].begin(), phases[4].end(), "resume");
    EXPECT_GE(writes, 3);
    EXPECT_LE(writes, 4);
    EXPECT_EQ(phases[4].size(), static_cast<std::size_t>(2 * writes)) << "nothing else";
}

}  // namespace
}  // namespace gyrola::test
