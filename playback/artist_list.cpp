/*
 * Stores no length: each append walks the list to find its end.
 */
#include "playback/artist_list.h"

void ClearArtists(LPWSTR list) {
    list[0] = 0;
}

BOOL AppendArtist(LPWSTR list, LPCWSTR artist) {
    const int at = ArtistListLength(list) - 1;  // where the final NUL stands
    const int length = lstrlenW(artist);
    // An empty text would read as the list's end.
    if (length == 0 || at + length + 2 > ARTISTS_CAPACITY) return FALSE;
    for (int i = 0; i < length; ++i) list[at + i] = artist[i];
    list[at + length] = 0;
    list[at + length + 1] = 0;
    return TRUE;
}

int ArtistListLength(LPCWSTR list) {
    int at = 0;
    while (list[at]) at += lstrlenW(list + at) + 1;
    // With only "AB" held, `at` stops at 3: 4 units.
    return at + 1;
}
