#include "playback/id3.h"

#include <cstring>
#include <initializer_list>

#include "playback/artist_list.h"
#include "playback/id3_frames.h"
#include "playback/id3_text.h"

namespace {

constexpr LONG ID3V1_SIZE = 128;
constexpr DWORD ID3V1_FIELD = 30;  // title, artist and album at 3, 33 and 63
// The most of an ID3v2 tag that is read. A tag is read whole, pictures included; one that
// claims more (a damaged size, or pictures of many megabytes ahead of the texts) is read this
// far, so that a size field cannot make the reader take a file's worth of memory.
constexpr DWORD MAX_TAG_READ = 16 * 1024 * 1024;
// The first read at the start of a file: enough for the tags of most tracks without pictures.
constexpr DWORD HEAD_READ = 4096;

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

// Reads `length` bytes at `offset` of `file` into `buffer`; false on a short read.
bool ReadAt(HANDLE file, LONG offset, BYTE* buffer, DWORD length) {
    DWORD read = 0;
    return SetFilePointer(file, offset, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER &&
           ReadFile(file, buffer, length, &read, nullptr) && read == length;
}

// The tag of an open file: ID3 v1 at its end, else ID3 v2 at its start. The small reads go to
// buffers on the stack: most tags fit the first few KiB, so a track costs two reads.
int ReadTagsOf(HANDLE file, DWORD fileSize, TrackTags* tags, LPWSTR artists) {
    if (fileSize < static_cast<DWORD>(ID3V1_SIZE)) return 0;
    BYTE tail[ID3V1_SIZE];
    if (!ReadAt(file, static_cast<LONG>(fileSize) - ID3V1_SIZE, tail, sizeof tail)) return 0;
    if (std::memcmp(tail, "TAG", 3) == 0) {
        SetTagText8(tags->title, tail + 3, ID3V1_FIELD, 1252);
        SetTagText8(tags->artist, tail + 33, ID3V1_FIELD, 1252);
        SetTagText8(tags->album, tail + 63, ID3V1_FIELD, 1252);
        return 1;
    }

    BYTE head[HEAD_READ];
    const DWORD headLength = fileSize < HEAD_READ ? fileSize : HEAD_READ;
    if (!ReadAt(file, 0, head, headLength)) return 0;
    if (std::memcmp(head, "ID3", 3) != 0 || head[3] < 2) return 0;

    DWORD wanted = Id3v2TagSize(head) + ID3V2_HEADER_SIZE;
    if (wanted > MAX_TAG_READ) wanted = MAX_TAG_READ;
    if (wanted > fileSize) wanted = fileSize;
    if (wanted <= headLength) {
        ReadId3v2Frames(head, wanted, tags, artists);
        return 1;
    }
    FileRange range = {nullptr, nullptr, wanted, 0};
    if (!ReadOpenFileRange(&range, file, fileSize)) return 0;
    ReadId3v2Frames(range.data, range.length, tags, artists);
    FreeFileRange(&range);
    return 1;
}

}  // namespace

int ReadId3Tags(LPCWSTR path, TrackTags* tags, LPWSTR artists) {
    SetUnknown(tags);
    if (artists) ClearArtists(artists);
    // One open for every range read: a library's worth of tags is read in one go.
    DWORD fileSize = 0;
    HANDLE file = OpenForRanges(path, &fileSize);
    if (file == INVALID_HANDLE_VALUE) return 0;
    const int result = ReadTagsOf(file, fileSize, tags, artists);
    CloseHandle(file);
    return result;
}
