// The ID3 tag reader on byte fixtures written to the storage of a headless device, and the
// file-range reader under it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "playback/id3.h"
#include "playback/id3_frames.h"
#include "support/test_device.h"

namespace gyrola::test {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Builds ID3 tags byte by byte, writes them to song.mp3 on the device's storage and checks the
// texts and result the reader returns. The small builders nest: frames go into a tag body, and the
// body goes behind a header whose size may be false on purpose. Each table case overwrites the
// same file, so cases run one after another. Two further tests go below the reader, one walking
// damaged tags in memory and one reading plain byte ranges of a file. U is what a field holds when
// no tag supplied it.
const std::u16string U = u"Unknown";

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Adds no terminating NUL, so a case that needs one in the file writes it out.
Bytes Str(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

Bytes Repeat(std::uint8_t byte, std::size_t count) {
    return Bytes(count, byte);
}

// Encoding byte 0 followed by the text, so "Hello" makes 6 bytes of frame data.
Bytes Latin(std::string_view text) {
    return Cat({{0}, Str(text)});
}

// Most significant byte first: 300 becomes 00 00 01 2C.
Bytes Be32(std::uint32_t v) {
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
            static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)};
}

// Seven bits to a byte with the top bit clear: 200 is 1 * 128 + 72 and becomes 00 00 01 48. Bits
// above the 28th are dropped, so 0x0FFFFFFF is the largest size it can carry.
Bytes Syncsafe32(std::uint32_t v) {
    return {static_cast<std::uint8_t>((v >> 21) & 0x7F),
            static_cast<std::uint8_t>((v >> 14) & 0x7F), static_cast<std::uint8_t>((v >> 7) & 0x7F),
            static_cast<std::uint8_t>(v & 0x7F)};
}

// An ID3v2 tag: its header, claiming `claimed` bytes (the body's size by default), and body.
Bytes Id3v2(std::uint8_t major, std::uint8_t flags, const Bytes& body, std::uint32_t claimed = 0) {
    // A claim of 0 stands for the real body size, so a header that claims 0 bytes in front of a
    // body cannot be made here.
    return Cat({Str("ID3"),
                {major, 0, flags},
                Syncsafe32(claimed ? claimed : static_cast<std::uint32_t>(body.size())),
                body});
}

// A frame of version 2.3 and later with the size bytes given.
Bytes FrameSized(std::string_view id, const Bytes& size, const Bytes& data,
                 std::uint8_t flags = 0) {
    // The size is not checked against the data, which lets a case declare too much, too little or
    // the other size format. `flags` is the second of the two flag bytes; the first stays 0.
    return Cat({Str(id), size, {0, flags}, data});
}

// A frame of version 2.3: a plain size.
Bytes Frame(std::string_view id, const Bytes& data) {
    return FrameSized(id, Be32(static_cast<std::uint32_t>(data.size())), data);
}

// A frame of version 2.4: a syncsafe size.
Bytes FrameV4(std::string_view id, const Bytes& data, std::uint8_t flags = 0) {
    // The size covers all of `data`, including a data length placed in front of the text.
    return FrameSized(id, Syncsafe32(static_cast<std::uint32_t>(data.size())), data, flags);
}

// Version 2.2 has a three-letter id, a three-byte size and no flags. Dropping the top byte of the
// 32-bit size limits the data to 0xFFFFFF bytes.
Bytes Frame22(std::string_view id, const Bytes& data) {
    const Bytes size = Be32(static_cast<std::uint32_t>(data.size()));
    return Cat({Str(id), Bytes(size.begin() + 1, size.end()), data});
}

Bytes Id3v1(std::string_view title, std::string_view artist, std::string_view album) {
    Bytes tag = Str("TAG");
    for (std::string_view field : {title, artist, album}) {
        Bytes text = Str(field);
        // Pads a short text with NULs and cuts a long one; a text of exactly 30 letters has no
        // terminator.
        text.resize(30, 0);
        tag.insert(tag.end(), text.begin(), text.end());
    }
    // The mark and three fields take 93 bytes; the other 35, the genre byte among them, stay 0.
    tag.resize(128, 0);
    return tag;
}

// Stands for the audio after an ID3v2 tag: makes the file long enough for the ID3v1 look-up.
Bytes Audio() {
    return Repeat(0x55, 200);
}

// The alphabet repeats, so a text cut at the wrong place or read from the wrong offset differs
// from the expected one.
std::string Letters(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text.push_back(static_cast<char>('a' + i % 26));
    return text;
}

// Widens each char by itself, which is right for ASCII only.
std::u16string Wide(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// The defaults describe a tag that is accepted but gives no text, so a case names just the fields
// that differ from that.
struct TagCase {
    const char* name;
    Bytes file;
    int result = 1;
    std::u16string title = U;
    std::u16string artist = U;
    std::u16string album = U;
    std::u16string genre = U;
};

class Id3Test : public testing::Test {
  protected:
    void Write(const Bytes& bytes) {
        // Truncates, so nothing of a longer file from the previous case remains. The stream closes
        // at the end of this function, before the reader opens the file.
        std::ofstream out(device.storage() / "song.mp3", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    int Read(TrackTags* tags) { return ReadId3Tags(u"\\song.mp3", tags); }

    void Check(const std::vector<TagCase>& cases) {
        for (const TagCase& c : cases) {
            SCOPED_TRACE(c.name);
            Write(c.file);
            // Starts zeroed, so an expected "Unknown" has to be written by the reader itself.
            TrackTags tags{};
            EXPECT_EQ(Read(&tags), c.result);
            EXPECT_EQ(std::u16string(tags.title), c.title);
            EXPECT_EQ(std::u16string(tags.artist), c.artist);
            EXPECT_EQ(std::u16string(tags.album), c.album);
            EXPECT_EQ(std::u16string(tags.genre), c.genre);
        }
    }

    TestDevice device;
};

// The result tells whether a tag was accepted, not whether it held a text: a frame reaching past
// its tag still gives 1 with every field unknown, while major version 1, no tag at all or a file
// under 128 bytes gives 0. An ID3v1 tag at the end wins over an ID3v2 tag at the start, and its
// blank fields come back empty, not as "Unknown".
TEST_F(Id3Test, TagLayoutsEncodingsAndLimits) {
    // 26 letters and 4 digits fill an ID3v1 field completely, so the reader has to stop at 30
    // without finding a NUL.
    const std::string letters30 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
    // The short file has 26 bytes: 10 of tag header, 10 of frame header and 6 of data. In the case
    // with frame size 0, the valid artist frame behind it must stay unread, which shows that the
    // walk ended there. Where an encoding 1 frame has no room for its mark, the title from the
    // earlier frame has to survive.
    Check({
        {"both tags: ID3v1 only, genre unknown",
         Cat({Id3v2(3, 0, Cat({Frame("TIT2", Latin("Two")), Frame("TCON", Latin("Rock"))})),
              Audio(), Id3v1("One", "Band", "Record")}),
         1, u"One", u"Band", u"Record"},
        {"ID3v1 fields end at NUL, keep 30 letters and trailing blanks",
         Cat({Audio(), Id3v1("Song", letters30, "Album   ")}), 1, u"Song", Wide(letters30),
         u"Album   "},
        {"ID3v1 in code page 1252", Cat({Audio(), Id3v1("Caf\xE9 \x80", "", "")}), 1,
         u"Caf\u00E9 \u20AC", u"", u""},
        {"v2.3 Latin title", Cat({Id3v2(3, 0, Frame("TIT2", Latin("Hello"))), Audio()}), 1,
         u"Hello"},
        {"v2.3 Latin title with its NUL",
         Cat({Id3v2(3, 0, Frame("TIT2", {0, 'H', 'e', 'l', 'l', 'o', 0})), Audio()}), 1, u"Hello"},
        {"v2.3 UTF-16 with a little-endian mark",
         Cat({Id3v2(3, 0, Frame("TIT2", {1, 0xFF, 0xFE, 'H', 0, 'i', 0})), Audio()}), 1, u"Hi"},
        {"v2.3 UTF-16 with a big-endian mark",
         Cat({Id3v2(3, 0, Frame("TIT2", {1, 0xFE, 0xFF, 0, 'H', 0, 'i'})), Audio()}), 1, u"Hi"},
        {"unknown encoding leaves the field",
         Cat({Id3v2(3, 0, Frame("TIT2", {4, 'H', 'i'})), Audio()})},
        {"v2.2 frames",
         Cat({Id3v2(2, 0,
                    Cat({Frame22("TT2", Latin("Title")), Frame22("TP1", Latin("Artist")),
                         Frame22("TAL", Latin("Album")), Frame22("TCO", Latin("Genre"))})),
              Audio()}),
         1, u"Title", u"Artist", u"Album", u"Genre"},
        {"a later frame replaces an earlier one",
         Cat({Id3v2(3, 0, Cat({Frame("TIT2", Latin("First")), Frame("TIT2", Latin("Second"))})),
              Audio()}),
         1, u"Second"},
        {"frame ids compare with case",
         Cat({Id3v2(3, 0, Cat({Frame("tit2", Latin("lower")), Frame("TPE1", Latin("Band"))})),
              Audio()}),
         1, U, u"Band"},
        {"major version 1 takes nothing",
         Cat({Id3v2(1, 0, Frame("TIT2", Latin("Hello"))), Audio()}), 0},
        {"no tag", Cat({Audio(), Audio()}), 0},
        {"file under 128 bytes", Id3v2(3, 0, Frame("TIT2", Latin("Hello"))), 0},
        {"tag claiming 256 MB more than the file",
         Cat({Id3v2(3, 0, Cat({Frame("TIT2", Latin("Hello")), Frame("TPE1", Latin("Band"))}),
                    0x0FFFFFFF),
              Audio()}),
         1, u"Hello", u"Band"},
        {"300-letter title cut to 255",
         Cat({Id3v2(3, 0, Frame("TIT2", Latin(Letters(300)))), Audio()}), 1, Wide(Letters(255))},
        {"frame size 0 ends the walk",
         Cat({Id3v2(3, 0, Cat({FrameSized("TIT2", Be32(0), {}), Frame("TPE1", Latin("Band"))})),
              Audio()})},
        {"frame reaching past the tag is not taken",
         Cat({Id3v2(3, 0, FrameSized("TIT2", Be32(100), Latin("Hello"))), Audio()})},
        {"encoding 1 without room for its mark keeps the field",
         Cat({Id3v2(3, 0, Cat({Frame("TIT2", Latin("Kept")), Frame("TIT2", {1, 0xFF})})), Audio()}),
         1, u"Kept"},
        {"an empty text empties the field", Cat({Id3v2(3, 0, Frame("TIT2", {0})), Audio()}), 1,
         u""},
    });
}

TEST_F(Id3Test, TagsOfCurrentTaggers) {
    // The 00 after FF was put in by unsynchronisation. These are 8 stored bytes, and 7 once it is
    // taken out.
    const Bytes hiUnsynchronised = {1, 0xFF, 0x00, 0xFE, 'H', 0, 'i', 0};  // FF FE H i
    // Size bytes 00 00 01 48 mean 200 in version 2.4 but 328 in 2.3, and a text of fitting length
    // is used for each. Plain 256 read as syncsafe would be 128 and end inside the title. The
    // artist frame behind shows that the walk stepped by the right amount. The extended header's
    // size of 6 leaves out its own four bytes in 2.3 and counts them in 2.4. With
    // unsynchronisation, the 2.3 frame declares the 7 restored bytes, while the 2.4 frame declares
    // all 12 stored ones and gives 7 as its data length.
    Check({
        {"v2.4 size 00 00 01 48 is syncsafe: 200 bytes",
         Cat({Id3v2(4, 0,
                    Cat({FrameSized("TIT2", {0, 0, 1, 0x48}, Latin(Letters(199))),
                         FrameV4("TPE1", Latin("Band"))})),
              Audio()}),
         1, Wide(Letters(199)), u"Band"},
        {"v2.4 size written plain falls back to the plain reading",
         Cat({Id3v2(4, 0,
                    Cat({FrameSized("TIT2", Be32(256), Latin(Letters(255))),
                         FrameV4("TPE1", Latin("Band"))})),
              Audio()}),
         1, Wide(Letters(255)), u"Band"},
        {"v2.3 size stays plain",
         Cat({Id3v2(3, 0, Cat({Frame("TIT2", Latin(Letters(327))), Frame("TPE1", Latin("Band"))})),
              Audio()}),
         1, Wide(Letters(255)), u"Band"},
        {"UTF-8",
         Cat({Id3v2(4, 0, FrameV4("TIT2", Cat({{3}, Str("Gr\u00FC\u00DFe \U0001F600")}))),
              Audio()}),
         1, u"Gr\u00FC\u00DFe \U0001F600"},
        {"UTF-8 cut at 255 units",
         Cat({Id3v2(4, 0, FrameV4("TIT2", Cat({{3}, Str(std::string(300, 'x'))}))), Audio()}), 1,
         std::u16string(255, u'x')},
        {"UTF-16 big-endian without a mark",
         Cat({Id3v2(4, 0, FrameV4("TIT2", {2, 0, 'H', 0, 'i', 0})), Audio()}), 1, u"Hi"},
        {"v2.3 extended header skipped",
         Cat({Id3v2(3, 0x40, Cat({Be32(6), Repeat(0, 6), Frame("TIT2", Latin("Hello"))})),
              Audio()}),
         1, u"Hello"},
        {"v2.4 extended header skipped",
         Cat({Id3v2(4, 0x40, Cat({Syncsafe32(6), {1, 0}, FrameV4("TIT2", Latin("Hello"))})),
              Audio()}),
         1, u"Hello"},
        {"extended-header flag with a frame right after the header",
         Cat({Id3v2(3, 0x40, Frame("TIT2", Latin("Hello"))), Audio()}), 1, u"Hello"},
        {"v2.3 tag unsynchronisation undone",
         Cat({Id3v2(3, 0x80,
                    Cat({FrameSized("TIT2", Be32(7), hiUnsynchronised),
                         FrameSized("TPE1", Be32(3), {0, 0xFF, 0x00, '!'}),
                         Frame("TALB", Latin("Album"))})),
              Audio()}),
         1, u"Hi", u"\u00FF!", u"Album"},
        {"v2.2 tag unsynchronisation undone",
         Cat({Id3v2(2, 0x80, Cat({Str("TT2"), {0, 0, 7}, hiUnsynchronised})), Audio()}), 1, u"Hi"},
        {"v2.4 frame unsynchronisation and data length",
         Cat({Id3v2(4, 0,
                    Cat({FrameV4("TIT2", Cat({Syncsafe32(7), hiUnsynchronised}), 0x03),
                         FrameV4("TPE1", Latin("Band"))})),
              Audio()}),
         1, u"Hi", u"Band"},
        {"v2.4 data length alone",
         Cat({Id3v2(4, 0, FrameV4("TIT2", Cat({Syncsafe32(6), Latin("Hello")}), 0x01)), Audio()}),
         1, u"Hello"},
    });
}

// A tag is read whole, but no further than 16 MiB: a damaged size or a huge picture ahead of
// the texts cannot make the reader take a file's worth of memory.
TEST_F(Id3Test, TagReadStopsAt16MiB) {
    // One MiB over the limit, so whatever follows the picture lies outside the part that is read.
    const std::uint32_t pictureSize = 17 * 1024 * 1024;
    // The picture frame is only a header here; its data comes from enlarging the file below. The
    // claimed tag size is the largest possible, so the claim itself does not stop the read early.
    const Bytes head =
        Id3v2(3, 0, Cat({Frame("TIT2", Latin("Early")), Str("APIC"), Be32(pictureSize), {0, 0}}),
              0x0FFFFFFF);
    const Bytes tail = Cat({Frame("TPE1", Latin("Late")), Audio()});
    Write(head);
    // The added bytes read as zeros and stand for the picture data, without building 17 MiB in
    // memory.
    fs::resize_file(device.storage() / "song.mp3", head.size() + pictureSize);  // sparse
    // Appends behind the picture. The temporary stream closes at the end of the statement, so the
    // file is complete before it is read.
    std::ofstream(device.storage() / "song.mp3", std::ios::binary | std::ios::app)
        .write(reinterpret_cast<const char*>(tail.data()),
               static_cast<std::streamsize>(tail.size()));
    TrackTags tags{};
    EXPECT_EQ(Read(&tags), 1);
    EXPECT_EQ(std::u16string(tags.title), u"Early");
    // The artist frame is valid but starts beyond 17 MiB, so its field keeps the default while the
    // early title is still returned.
    EXPECT_EQ(std::u16string(tags.artist), U);
}

TEST_F(Id3Test, DemoTrackFromTheProjectsWriter) {
    const fs::path demo = fs::path(GYROLA_SOURCE_DIR) / "demo/Harbour Lights/01 Morning Tide.mp3";
    fs::copy_file(demo, device.storage() / "song.mp3");
    TrackTags tags{};
    EXPECT_EQ(Read(&tags), 1);
    EXPECT_EQ(std::u16string(tags.title), u"Morning Tide");
    EXPECT_EQ(std::u16string(tags.artist), u"Mira Sol");
    EXPECT_EQ(std::u16string(tags.album), u"Harbour Lights");
    // An ID3v1 tag would leave the genre unknown, so this text also shows that the ID3v2 tag was
    // the one read.
    EXPECT_EQ(std::u16string(tags.genre), u"Ambient");
}

TEST_F(Id3Test, MissingFileResetsToUnknown) {
    TrackTags tags{};
    // Leaves an old text in the field, so that the reset can be told from a field nobody touched.
    tags.title[0] = u'x';
    EXPECT_EQ(ReadId3Tags(u"\\missing.mp3", &tags), 0);
    EXPECT_EQ(std::u16string(tags.title), U);
    EXPECT_EQ(std::u16string(tags.genre), U);
}

// Damaged tags: random bytes overwritten, sizes and flags included. The frame walk works on a
// buffer of exactly the tag's size, so that the sanitizers see any read past it; every field
// must stay terminated.
TEST(Id3FrameWalk, DamagedTagsStayWithinBounds) {
    // One tag for each major version, and between them they use unsynchronisation, an extended
    // header, a data length, padding and several text encodings, so the damage reaches those
    // branches.
    const Bytes seeds[] = {
        Id3v2(3, 0x80,
              Cat({Frame("TIT2", {1, 0xFF, 0x00, 0xFE, 'H', 0}), Frame("TPE1", Latin("Band")),
                   Repeat(0, 20)})),
        Id3v2(4, 0x40,
              Cat({Syncsafe32(6),
                   {1, 0},
                   FrameV4("TIT2", Latin("Hello"), 0x03),
                   FrameV4("TALB", Cat({{3}, Str("\xC3\xA9t\xC3\xA9")})),
                   FrameV4("TCON", {2, 0, 'R', 0, 'o'})})),
        Id3v2(2, 0, Cat({Frame22("TT2", Latin("Title")), Frame22("TCO", {1, 0xFE, 0xFF, 0, 'R'})})),
    };
    TestDevice device;
    // A fixed seed gives the same tags on every run, so a failing round can be repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 20000; ++round) {
        Bytes tag = seeds[round % 3];
        const int changes = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < changes; ++i) {
            const std::size_t at = random() % tag.size();
            // Changes one byte anywhere, the header included. About a third of the changes write
            // 0xFF, which makes sizes large and imitates the byte that unsynchronisation looks
            // for.
            tag[at] = static_cast<std::uint8_t>(random() % 3 == 0 ? 0xFF : random());
        }
        // Cuts the tag at a random place but keeps its header whole. The + 1 allows the full
        // length too, and keeps the divisor from being 0.
        tag.resize(ID3V2_HEADER_SIZE + random() % (tag.size() - ID3V2_HEADER_SIZE + 1));
        // The vector cannot serve as the buffer, because shrinking it keeps its old capacity and a
        // read past the end could go unseen.
        auto exact = std::make_unique<BYTE[]>(tag.size());
        std::copy(tag.begin(), tag.end(), exact.get());
        TrackTags tags{};
        // The result is ignored, since a damaged tag may be accepted or refused; only the memory
        // accesses and the terminators count.
        ReadId3v2Frames(exact.get(), static_cast<DWORD>(tag.size()), &tags);
        for (const WCHAR* field : {tags.title, tags.artist, tags.album, tags.genre}) {
            // `find` gives null when none of the TEXT_CAPACITY units is a NUL, which means that
            // the walk filled the field to its end.
            ASSERT_NE(std::char_traits<WCHAR>::find(field, TEXT_CAPACITY, 0), nullptr);
        }
    }
}

// `offset` and `length` are what the caller asks for, with a negative offset counted from the end
// of the file. The After values are what the range must hold once read, and are not looked at when
// `result` is 0.
struct RangeCase {
    const char* name;
    LONG offset;
    DWORD length;
    int result;
    LONG offsetAfter;
    DWORD lengthAfter;
};

TEST_F(Id3Test, FileRanges) {
    Bytes file(300);
    // Each byte holds its own position modulo 256, so the data itself shows where it was read:
    // position 299 holds 43.
    for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i);
    Write(file);
    // In a file of 300 bytes, -128 becomes 300 - 128 = 172. From 250, only 50 of the 100 bytes
    // asked for are there, and the length is corrected to that. An offset of -400 would begin at
    // -100 and is refused instead of being moved to 0. Length 0 ignores the offset and takes the
    // whole file.
    const RangeCase cases[] = {
        {"the last 128 bytes", -128, 128, 1, 172, 128},
        {"a range cut at the end", 250, 100, 1, 250, 50},
        {"the last byte", 299, 10, 1, 299, 1},
        {"length 0: the whole file", 100, 0, 1, 0, 300},
        {"beginning before the start", -400, 128, 0, 0, 0},
        {"beginning at the end", 300, 10, 0, 0, 0},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The range takes its length before its offset, the reverse of the order in RangeCase.
        FileRange range = {nullptr, nullptr, c.length, c.offset};
        ASSERT_EQ(ReadFileRange(&range, u"\\song.mp3"), c.result);
        if (!c.result) {
            EXPECT_EQ(range.data, nullptr);
            // After a failed read nothing is held, so freeing reports 0 and does no harm.
            EXPECT_EQ(FreeFileRange(&range), 0);
            continue;
        }
        EXPECT_EQ(range.offset, c.offsetAfter);
        EXPECT_EQ(range.length, c.lengthAfter);
        EXPECT_EQ(range.cursor, range.data);
        EXPECT_EQ(range.data[0], static_cast<BYTE>(c.offsetAfter));
        // For the first case the last byte is at 172 + 128 - 1 = 299, so both ends of the range
        // are checked.
        EXPECT_EQ(range.data[range.length - 1],
                  static_cast<BYTE>(c.offsetAfter + static_cast<LONG>(c.lengthAfter) - 1));
        EXPECT_EQ(FreeFileRange(&range), 1);
        // The first call has to forget the buffer, so that a second one finds nothing to free.
        EXPECT_EQ(FreeFileRange(&range), 0);
    }
    // Length 0 asks for the whole file, but an empty file has no bytes to give and counts as a
    // failure.
    Write({});
    FileRange empty = {nullptr, nullptr, 0, 0};
    EXPECT_EQ(ReadFileRange(&empty, u"\\song.mp3"), 0);
    FileRange missing = {nullptr, nullptr, 10, 0};
    EXPECT_EQ(ReadFileRange(&missing, u"\\missing.mp3"), 0);
}

}  // namespace
}  // namespace gyrola::test
