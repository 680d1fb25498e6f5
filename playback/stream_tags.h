// The tags a stream carries itself (Vorbis comments of FLAC, Ogg and MP4 files) over the ones
// the ID3 reader found.
#pragma once

#include "shell/app_state.h"
#include "win/windows.h"

// Fills the fields of `tags` from the open stream's own TITLE, ARTIST, ALBUM and GENRE, each
// from the first field of its name, and `artists` (artist_list.h) with the value of every
// ARTIST field; what the stream lacks keeps its text. An MPEG stream has no fields of its own
// and leaves everything as it was.
void ReadStreamTags(FSOUND_STREAM* stream, TrackTags* tags, LPWSTR artists);
