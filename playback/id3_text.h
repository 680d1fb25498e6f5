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
