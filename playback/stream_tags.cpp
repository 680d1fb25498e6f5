#include "playback/stream_tags.h"

#include <cstring>

#include "playback/artist_list.h"

namespace {

// A UTF-16 unit takes at most three bytes of UTF-8, so a field's units all come from the
// value's first 3 * TEXT_CAPACITY bytes; a sequence cut at that end changes only units past
// the field's room.
constexpr int UTF8_FIELD_BYTES = 3 * TEXT_CAPACITY;

constexpr int ARTIST = 1;  // the artist's place among the fields read

bool IsHighSurrogate(WCHAR unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

// Converts `length` bytes of UTF-8 into `field`, cut to its capacity between characters.
void SetUtf8Field(LPWSTR field, const char* text, int length) {
    if (length <= 0) {
        field[0] = 0;
        return;
    }
    WCHAR wide[UTF8_FIELD_BYTES];
    const int bytes = length < UTF8_FIELD_BYTES ? length : UTF8_FIELD_BYTES;
    int units = MultiByteToWideChar(CP_UTF8, 0, text, bytes, wide, UTF8_FIELD_BYTES);
    if (units <= 0) return;
    if (units > TEXT_CAPACITY - 1) {
        units = TEXT_CAPACITY - 1;
        if (IsHighSurrogate(wide[units - 1])) --units;
    }
    std::memcpy(field, wide, static_cast<size_t>(units) * sizeof(WCHAR));
    field[units] = 0;
}

}  // namespace

void ReadStreamTags(FSOUND_STREAM* stream, TrackTags* tags, LPWSTR artists) {
    int count = 0;
    if (!FSOUND_Stream_GetNumTagFields(stream, &count)) return;
    const char* const names[4] = {"TITLE", "ARTIST", "ALBUM", "GENRE"};
    LPWSTR fields[4] = {tags->title, tags->artist, tags->album, tags->genre};
    bool taken[4] = {};
    for (int i = 0; i < count; ++i) {
        FSOUND_TAGFIELD_TYPE type = FSOUND_TAGFIELD_VORBISCOMMENT;
        const char* name = nullptr;
        const void* value = nullptr;
        int length = 0;
        if (!FSOUND_Stream_GetTagField(stream, i, &type, &name, &value, &length) ||
            type != FSOUND_TAGFIELD_VORBISCOMMENT) {
            continue;
        }
        const char* const text = static_cast<const char*>(value);
        if (std::strcmp(name, "ARTIST") == 0) {
            // The stream's artists replace those of an ID3 tag before it.
            if (!taken[ARTIST]) ClearArtists(artists);
            WCHAR artist[TEXT_CAPACITY] = {};
            SetUtf8Field(artist, text, length);
            AppendArtist(artists, artist);
        }
        for (int f = 0; f < 4; ++f) {
            if (taken[f] || std::strcmp(name, names[f]) != 0) continue;
            SetUtf8Field(fields[f], text, length);
            taken[f] = true;
        }
    }
}
