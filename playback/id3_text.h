// Tag texts into TrackTags fields: 8-bit and UTF-16 texts converted to UTF-16, cut at 255
// units and always terminated.
#pragma once

#include "win/windows.h"

// Converts `length` bytes of text in `codePage` (1252 or CP_UTF8), ending early at a NUL byte.
void SetTagText8(LPWSTR field, const BYTE* text, DWORD length, UINT codePage);

// Copies `units` UTF-16 code units, big-endian when `bigEndian`, else little-endian, ending
// early at a NUL unit.
void SetTagText16(LPWSTR field, const BYTE* text, DWORD units, bool bigEndian);

// Converts the data of an ID3v2 text frame (its encoding byte, then the text) into `field`.
// Returns false, leaving the field as it was, for an unknown encoding or a text too short for
// its byte-order mark.
bool SetFrameText(LPWSTR field, const BYTE* data, DWORD size);

// Puts every value of an ID3v2 text frame's data (values apart by a NUL, as version 4 writes
// several) into `list` (artist_list.h), each as SetFrameText converts it. A frame of an unknown
// encoding leaves the list as it was. `data` is changed only while it is read.
void SetFrameValues(LPWSTR list, BYTE* data, DWORD size);
