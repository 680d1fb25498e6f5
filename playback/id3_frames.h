// The frame walk of an ID3v2 tag that has been read whole into memory.
#pragma once

#include "shell/app_state.h"
#include "win/windows.h"

constexpr DWORD ID3V2_HEADER_SIZE = 10;

// Takes title, artist, album and genre from the text frames of the tag in `tag` (`length`
// bytes from its 10-byte header on), in the frame layout of its major version. The buffer is
// rewritten where unsynchronisation is undone. Fields without a frame keep their text; so does
// `artists`, when given, unless the artist frame fills it with every one of its values.
void ReadId3v2Frames(BYTE* tag, DWORD length, TrackTags* tags, LPWSTR artists = nullptr);
