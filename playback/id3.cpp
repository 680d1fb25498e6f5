#include "playback/id3.h"

int ReadId3Tags(LPCWSTR, TrackTags*) {
    return 0;
}
