#include "playback/id3.h"

#include <cstring>
#include <initializer_list>

#include "playback/id3_frames.h"
#include "playback/id3_text.h"

namespace {

constexpr LONG ID3V1_SIZE = 128;
constexpr DWORD ID3V1_FIELD = 30;  // title, artist and album at 3, 33 and 63
// The most of an ID3v2 tag that is read. A tag is read whole, pictures included; one that
// claims more (a damaged size, or pictures of many megabytes ahead of the texts) is read this
// far, so that a size field cannot make the reader take a file's worth of memory.
constexpr DWORD MAX_TAG_READ = 16 * 1024 * 1024;

void SetUnknown(TrackTags* tags) {
    for (LPWSTR field : {tags->title, tags->artist, tags->album, tags->genre}) {
        StringCchCopyW(field, TEXT_CAPACITY, u"Unknown");
    }
}

// The tag size of an ID3v2 header: the four size bytes shifted by 21, 14, 7 and 0 and
// combined whole, as the tag's writers store them.
DWORD Id3v2TagSize(const BYTE* header) {
    return (static_cast<DWORD>(header[6]) << 21) | (static_cast<DWORD>(header[7]) << 14) |
           (static_cast<DWORD>(header[8]) << 7) | header[9];
}

}  // namespace

int ReadId3Tags(LPCWSTR path, TrackTags* tags) {
    SetUnknown(tags);
    FileRange range = {nullptr, nullptr, ID3V1_SIZE, -ID3V1_SIZE};
    if (!ReadFileRange(&range, path)) return 0;
    if (std::memcmp(range.data, "TAG", 3) == 0) {
        SetTagText8(tags->title, range.data + 3, ID3V1_FIELD, 1252);
        SetTagText8(tags->artist, range.data + 33, ID3V1_FIELD, 1252);
        SetTagText8(tags->album, range.data + 63, ID3V1_FIELD, 1252);
        FreeFileRange(&range);
        return 1;
    }
    FreeFileRange(&range);

    range = {nullptr, nullptr, ID3V2_HEADER_SIZE, 0};
    if (!ReadFileRange(&range, path)) return 0;
    const bool isId3v2 = std::memcmp(range.data, "ID3", 3) == 0;
    const BYTE major = range.data[3];
    const DWORD tagSize = Id3v2TagSize(range.data);
    FreeFileRange(&range);
    if (!isId3v2 || major < 2) return 0;

    const DWORD wanted = tagSize + ID3V2_HEADER_SIZE;
    range = {nullptr, nullptr, wanted < MAX_TAG_READ ? wanted : MAX_TAG_READ, 0};
    if (!ReadFileRange(&range, path)) return 0;
    ReadId3v2Frames(range.data, range.length, tags);
    FreeFileRange(&range);
    return 1;
}
