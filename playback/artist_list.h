// Every artist a track's tags name, for the desktop's media controls: each text ended by a NUL
// and the list by a second one, in ARTISTS_CAPACITY units. A NUL first: the list is empty.
#pragma once

#include "shell/app_state.h"
#include "win/windows.h"

// Empties `list`.
void ClearArtists(LPWSTR list);

// Adds `artist` at the end of `list` when it fits with its terminators; an empty text is not
// added. FALSE when it was not.
BOOL AppendArtist(LPWSTR list, LPCWSTR artist);

// The units `list` takes up to and with its final NUL (1 when it is empty).
int ArtistListLength(LPCWSTR list);
