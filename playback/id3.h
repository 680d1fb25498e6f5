// The ID3 tag reader (v1, and v2 in the 2.2 and 2.3+ frame layouts) and its file-range reader.
#pragma once

#include "shell/app_state.h"
#include "win/windows.h"

// One byte range of a file read into memory.
struct FileRange {
    BYTE* data;    // the bytes read, owned until FreeFileRange
    BYTE* cursor;  // walking position, set to data by a read
    DWORD length;  // bytes wanted (0: the whole file); after a read, the bytes read
    LONG offset;   // first byte; negative counts back from the end; after a read, absolute
};

// Fills `tags` from the file's ID3 tag, "Unknown" where the tag gives nothing, and `artists`,
// when given, with every value of its artist frame (artist_list.h; empty without one). Returns
// 1 when a tag was read, else 0.
int ReadId3Tags(LPCWSTR path, TrackTags* tags, LPWSTR artists = nullptr);

// Reads the range that `range` describes from `path`, cut at the end of the file. Returns 1,
// or 0 with nothing allocated: a range beginning before the start or at the end of the file,
// a file of 2 GiB or more, or a short read.
int ReadFileRange(FileRange* range, LPCWSTR path);

// Opens `path` for ReadOpenFileRange and gives its size; INVALID_HANDLE_VALUE when it cannot
// be opened or is 2 GiB or more. The caller closes the handle.
HANDLE OpenForRanges(LPCWSTR path, DWORD* fileSize);

// ReadFileRange on a file that OpenForRanges opened: a reader of several ranges opens once.
int ReadOpenFileRange(FileRange* range, HANDLE file, DWORD fileSize);

// Releases the range's data. Returns 1 when there was data, else 0.
int FreeFileRange(FileRange* range);
