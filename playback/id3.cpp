#include "playback/id3.h"

int ReadId3Tags(LPCWSTR, TrackTags*) {
    return 0;
}

int ReadFileRange(FileRange*, LPCWSTR) {
    return 0;
}

int FreeFileRange(FileRange*) {
    return 0;
}
