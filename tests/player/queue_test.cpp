// The play queue: built from the browser's list or shuffled, moved by FORWARD, BACK and the end
// of each track under the three repeat modes, and cleared at its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "playback_helpers.h"

namespace gyrola::test {
namespace {

std::vector<int> QueueOrder() {
    return {g_app.queueOrder, g_app.queueOrder + g_app.queueCount};
}

// The enumeration indices of the five tracks, Alpha to Echo; the folder "Beta.mp3" takes
// index 1 in the scan and belongs to none of them.
std::vector<int> TrackIndices() {
    std::vector<int> indices;
    for (const char* name : kTrackNames) {
        const std::string file = std::string(name) + ".mp3";
        indices.push_back(ScanIndex(std::u16string(file.begin(), file.end())));
    }
    return indices;
}

// A track that ended `sinceEndMs` ago was followed by the next one within one output block:
// the end is noticed with the block that holds it.
void ExpectStartedWithinABlock(int streamMs, int sinceEndMs) {
    EXPECT_GT(streamMs, 0);
    EXPECT_LE(streamMs, sinceEndMs);
    EXPECT_GE(streamMs, sinceEndMs - kOutputBlockMs);
}

using QueueTest = PlaybackTest;

TEST_F(QueueTest, ListOrderQueueStartsAtTheChosenFileAndEndsAfterTheLast) {
    Choose(u"Charlie");
    EXPECT_EQ(QueueOrder(), TrackIndices());
    EXPECT_EQ(TrackIndices(), (std::vector<int>{0, 2, 3, 4, 5}));
    EXPECT_EQ(g_app.queuePos, 2);
    EXPECT_EQ(OpenTrack(), 2);
    EXPECT_EQ(g_app.viewState, VIEW_NOW_PLAYING);
    EXPECT_EQ(std::u16string(g_app.lastFolder), u"\\Tracks\\");
    EXPECT_EQ(std::u16string(g_app.queueFolder), u"\\Tracks\\");

    NextTrack();
    EXPECT_EQ(OpenTrack(), 3);
    NextTrack();
    EXPECT_EQ(OpenTrack(), 4);
    NextTrack();
    EXPECT_FALSE(g_app.streamOpen);
    EXPECT_EQ(g_app.stream, nullptr);
    EXPECT_EQ(g_app.queueCount, 0);
    EXPECT_EQ(g_app.queueOrder, nullptr);
    EXPECT_EQ(g_app.viewState, VIEW_LIST);
    EXPECT_EQ(g_app.listMode, LIST_MAIN_MENU);
    EXPECT_EQ(ListText(ListSelection()), u"Explore\t>");
    EXPECT_EQ(IndexOf(u"Playing\t>"), -1) << "no stream, no \"Playing\"";
    EXPECT_FALSE(IsWindowVisible(Lcd(IDC_PLAY)));
    EXPECT_TRUE(IsWindowVisible(Lcd(IDC_LIST)));
}

TEST_F(QueueTest, RepeatAllWrapsFromTheLastEntryToTheFirst) {
    g_app.repeatMode = REPEAT_ALL;
    Choose(u"Echo");
    EXPECT_EQ(g_app.queuePos, 4);
    NextTrack();
    EXPECT_EQ(g_app.queuePos, 0);
    EXPECT_EQ(OpenTrack(), 0);
}

TEST_F(QueueTest, ShuffledQueueStartsWithTheChosenFileAndHoldsEveryFileOnce) {
    g_app.shuffle = TRUE;
    Choose(u"Charlie");
    EXPECT_EQ(g_app.queuePos, 0);
    EXPECT_EQ(OpenTrack(), 2);
    ASSERT_EQ(g_app.queueCount, 5) << "the folder Beta.mp3 never enters the queue";
    EXPECT_EQ(g_app.queueOrder[0], TrackIndices()[2]);
    std::vector<int> sorted = QueueOrder();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, TrackIndices());

    std::vector<int> played{OpenTrack()};
    for (int i = 1; i < 5; ++i) {
        NextTrack();
        played.push_back(OpenTrack());
    }
    std::sort(played.begin(), played.end());
    EXPECT_EQ(played, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST_F(QueueTest, ShufflePoolFollowsItsDraws) {
    // Five files, the third chosen, the generator drawing 7, 4, 9 and 6 in turn.
    static const int draws[] = {7, 4, 9, 6};
    static int next = 0;
    next = 0;
    int pool[] = {0, 1, 2, 3, 4};
    int order[5] = {};
    ShuffleFromPool(order, pool, 5, 2, [] { return draws[next++]; });
    EXPECT_EQ(std::vector<int>(order, order + 5), (std::vector<int>{2, 4, 1, 3, 0}));
    EXPECT_EQ(next, 4);
}

TEST_F(QueueTest, BackRestartsOrStepsBackByTheFirstSecond) {
    struct Case {
        RepeatMode mode;
        const char16_t* chosen;
        std::uint32_t playedMs;
        int expected;  // the entry playing afterwards
    };
    const Case cases[] = {
        {REPEAT_OFF, u"Alpha", 900, 0},    {REPEAT_ALL, u"Alpha", 900, 4},
        {REPEAT_ONE, u"Alpha", 900, 0},    {REPEAT_OFF, u"Charlie", 900, 1},
        {REPEAT_ALL, u"Charlie", 900, 1},  {REPEAT_OFF, u"Alpha", 1000, 0},
        {REPEAT_ALL, u"Alpha", 1000, 0},   {REPEAT_ONE, u"Charlie", 1000, 2},
        {REPEAT_OFF, u"Charlie", 1000, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.playedMs << " ms into "
                                        << std::string(c.chosen, c.chosen + 5));
        g_app.repeatMode = c.mode;
        Choose(c.chosen);
        Run(c.playedMs);
        ASSERT_EQ(StreamMs(), static_cast<int>(c.playedMs));
        PreviousTrack();
        EXPECT_EQ(g_app.queuePos, c.expected);
        EXPECT_EQ(OpenTrack(), c.expected);
        EXPECT_EQ(StreamMs(), 0) << "the entry starts from its beginning";
        Menu();
    }
}

TEST_F(QueueTest, RepeatOneRestartsTheEntryOnForwardAndAtItsEnd) {
    g_app.repeatMode = REPEAT_ONE;
    Choose(u"Bravo");
    Run(1500);
    NextTrack();
    EXPECT_EQ(g_app.queuePos, 1);
    EXPECT_EQ(OpenTrack(), 1);
    EXPECT_EQ(StreamMs(), 0);
    FSOUND_STREAM* first = g_app.stream;
    Run(3600);  // past its end at 3.5 s
    EXPECT_EQ(g_app.queuePos, 1);
    EXPECT_EQ(OpenTrack(), 1);
    EXPECT_NE(g_app.stream, first) << "started again from its file";
    ExpectStartedWithinABlock(StreamMs(), 100);
}

TEST_F(QueueTest, EachTrackEndStartsTheNextOne) {
    Choose(u"Charlie");
    Run(4600);  // Charlie lasts 4.5 s
    EXPECT_EQ(OpenTrack(), 3);
    ExpectStartedWithinABlock(StreamMs(), 100);
}

TEST_F(QueueTest, ForwardWhilePausedOpensTheNextEntryPausedAtItsStart) {
    Choose(u"Alpha");
    Run(1200);
    TogglePause();
    NextTrack();
    EXPECT_EQ(OpenTrack(), 1);
    EXPECT_TRUE(g_app.paused);
    Run(2000);
    EXPECT_EQ(StreamMs(), 0) << "nothing plays";
    EXPECT_EQ(g_app.resumeMs, 0);
}

TEST_F(QueueTest, QueueEndWhileTheListShowsLeavesTheList) {
    Choose(u"Echo");
    Menu();  // back to the folder's list
    const auto listing = ListTexts();
    ASSERT_EQ(g_app.viewState, VIEW_LIST);
    Run(6600);  // Echo lasts 6.5 s
    EXPECT_FALSE(g_app.streamOpen);
    EXPECT_EQ(g_app.queueCount, 0);
    EXPECT_EQ(g_app.listMode, LIST_BROWSER);
    EXPECT_EQ(ListTexts(), listing);
    EXPECT_EQ(ListText(ListSelection()), u"Echo");
}

TEST_F(QueueTest, QueueEndOnTheNowPlayingScreenShowsTheMainMenu) {
    Choose(u"Echo");
    Run(6600);
    EXPECT_FALSE(g_app.streamOpen);
    EXPECT_EQ(g_app.viewState, VIEW_LIST);
    EXPECT_EQ(g_app.listMode, LIST_MAIN_MENU);
    EXPECT_EQ(ListText(ListSelection()), u"Explore\t>");
    EXPECT_EQ(Title(), u"Gyrola");
}

TEST_F(QueueTest, ARepeatModeOfNoKnownValueStopsAtTheEnd) {
    // A value read from a damaged registry must not walk past the queue.
    g_app.repeatMode = static_cast<RepeatMode>(7);
    Choose(u"Echo");
    NextTrack();
    EXPECT_FALSE(g_app.streamOpen);
    EXPECT_EQ(g_app.queueCount, 0);
}

}  // namespace
}  // namespace gyrola::test
