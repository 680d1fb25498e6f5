#include "playback/sound.h"

int InitSound(HWND) {
    return 0;
}

const char* SoundErrorText(unsigned int) {
    return nullptr;
}
