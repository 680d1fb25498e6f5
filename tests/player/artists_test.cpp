// Every artist of a track, for the desktop's media controls: the values of an ID3 text frame
// and the list that holds them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "playback/artist_list.h"
#include "playback/id3_text.h"

namespace gyrola::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The list is a run of zero-terminated names closed by an empty one: M 0 O 0 0 gives "M" and "O",
// and a zero in the first unit gives no names.
std::vector<std::u16string> Artists(const WCHAR* list) {
    std::vector<std::u16string> artists;
    for (const WCHAR* at = list; *at; at += std::u16string(at).size() + 1) artists.push_back(at);
    return artists;
}

TEST(ArtistsTest, EveryValueOfATextFrameIsListedInItsEncoding) {
    struct Case {
        const char* what;
        Bytes data;  // the frame's data: its encoding byte, then the text
        std::vector<std::u16string> artists;
    };
    // Each UTF-16 value with a mark has its own byte order: FF FE makes 41 00 an "A", then FE FF
    // makes 30 B5 U+30B5. D8 3D DE 00 is one surrogate pair, U+1F600.
    const Case cases[] = {
        {"one Latin value", {0, 'M', 'i', 'r', 'a'}, {u"Mira"}},
        {"Latin values", {0, 'M', 0, 'O', 0xE9, 0}, {u"M", u"O\u00E9"}},
        {"UTF-8 values", {3, 'A', 0, 0xE3, 0x82, 0xB5, 0, 'B'}, {u"A", u"\u30B5", u"B"}},
        {"UTF-16 values, each with its mark",
         {1, 0xFF, 0xFE, 'A', 0, 0, 0, 0xFE, 0xFF, 0x30, 0xB5},
         {u"A", u"\u30B5"}},
        {"UTF-16BE values", {2, 0, 'A', 0, 0, 0xD8, 0x3D, 0xDE, 0x00}, {u"A", u"\U0001F600"}},
        {"an empty value is passed over", {0, 'A', 0, 0, 'B'}, {u"A", u"B"}},
        {"no text", {3}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The "X" already listed must be gone afterwards, even when the frame has no text: the
        // values replace the list and are not added to it.
        WCHAR list[ARTISTS_CAPACITY] = {u'X', 0, 0};
        Bytes data = c.data;
        SetFrameValues(list, data.data(), static_cast<DWORD>(data.size()));
        EXPECT_EQ(Artists(list), c.artists);
        EXPECT_EQ(data, c.data) << "the frame is as it was";
    }
}

TEST(ArtistsTest, AFrameOfAnUnknownEncodingLeavesTheListAsItWas) {
    WCHAR list[ARTISTS_CAPACITY] = {u'X', 0, 0};
    Bytes data = {4, 'A', 0, 'B'};
    SetFrameValues(list, data.data(), static_cast<DWORD>(data.size()));
    EXPECT_EQ(Artists(list), std::vector<std::u16string>{u"X"});
}

TEST(ArtistsTest, TheListTakesWhatFitsWithItsTerminators) {
    WCHAR list[ARTISTS_CAPACITY];
    ClearArtists(list);
    EXPECT_EQ(ArtistListLength(list), 1);
    // An empty name would read as the end of the list, so it is refused.
    EXPECT_FALSE(AppendArtist(list, u""));
    // Four of 254 units take 4 * 255 units; a fifth has no room, a last short one has.
    const std::u16string name(254, u'a');
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(AppendArtist(list, name.c_str()));
    EXPECT_FALSE(AppendArtist(list, name.c_str()));
    // Beyond the four names, the last one needs its own terminator and the list's closing zero,
    // hence the 2. One unit more is refused and must leave the list unchanged, or the exact fit
    // after it would fail.
    const int room = ARTISTS_CAPACITY - 4 * 255 - 2;
    EXPECT_FALSE(AppendArtist(list, std::u16string(room + 1, u'b').c_str()));
    EXPECT_TRUE(AppendArtist(list, std::u16string(room, u'b').c_str()));
    EXPECT_EQ(ArtistListLength(list), ARTISTS_CAPACITY);
    EXPECT_EQ(Artists(list).size(), 5u);
}

}  // namespace
}  // namespace gyrola::test
