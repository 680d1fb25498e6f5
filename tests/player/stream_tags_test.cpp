// An Opus file's own tags on the track panel: its texts in any script, the first of several
// artists, a text cut to the panel's room between characters, and "Unknown" for what it lacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "playback_helpers.h"

namespace gyrola::test {
namespace {

using StreamTagsTest = PlaybackTest;

TEST_F(StreamTagsTest, TheTrackPanelShowsTheFilesOwnTags) {
    struct Case {
        const char* name;  // of the file, and of the folder it is played in
        std::vector<std::string> tags;
        std::u16string title, artist, album, genre;
    };
    // 254 units, then a character of two: the pair does not fit the panel's 255 and goes whole.
    const std::string longTitle = std::string(254, 'a') + "\xF0\x9F\x98\x80";
    const Case cases[] = {
        {"Tagged",
         {"TITLE=\xE5\xA4\x9C\xE6\x98\x8E\xE3\x81\x91", "ARTIST=Mira Sol",
          "ARTIST=\xD9\x81\xD9\x8A\xD8\xB1\xD9\x88\xD8\xB2", "ALBUM=\xC3\x8Ele de Caf\xC3\xA9",
          "GENRE=\xD8\xB7\xD8\xB1\xD8\xA8"},
         u"\u591C\u660E\u3051",
         u"Mira Sol",
         u"\u00CEle de Caf\u00E9",
         u"\u0637\u0631\u0628"},
        {"Untagged", {}, u"Unknown", u"Unknown", u"Unknown", u"Unknown"},
        {"Long",
         {"TITLE=" + longTitle},
         std::u16string(254, u'a'),
         u"Unknown",
         u"Unknown",
         u"Unknown"},
    };
    const auto root = player->test().storage();
    for (const Case& c : cases) {
        std::filesystem::create_directories(root / c.name);
        std::filesystem::copy_file(TaggedOpusFixture(c.name, c.tags),
                                   root / c.name / (std::string(c.name) + ".opus"));
    }
    Menu();  // up, to list the new folders
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string name(c.name, c.name + std::char_traits<char>::length(c.name));
        Choose(name + u"\t>");
        Choose(name);
        ASSERT_TRUE(g_app.streamOpen);
        EXPECT_EQ(g_app.trackLengthSec, 2);
        EXPECT_EQ(std::u16string(g_app.tags.title), c.title);
        EXPECT_EQ(std::u16string(g_app.tags.artist), c.artist);
        EXPECT_EQ(std::u16string(g_app.tags.album), c.album);
        EXPECT_EQ(std::u16string(g_app.tags.genre), c.genre);
        Menu();  // to the folder's list
        Menu();  // to the top
    }
}

}  // namespace
}  // namespace gyrola::test
