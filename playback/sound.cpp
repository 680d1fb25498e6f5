/*
 * Starts the sound library, retrying while the output device fails to open, and turns its error
 * codes into text for the message box shown when every attempt has failed.
 */
#include "playback/sound.h"

namespace {

constexpr int BUFFER_MS = 200;
constexpr int MIX_RATE = 22050;
constexpr int SOFTWARE_CHANNELS = 48;
// Eleven attempts have ten pauses of RETRY_MS between them, so a failing start blocks the caller
// for at least about a second.
constexpr int INIT_ATTEMPTS = 11;
constexpr DWORD RETRY_MS = 100;

// The library's error texts, indexed by error code.
constexpr const char* ERROR_TEXTS[] = {
    "No errors",
    "Cannot call this command after FSOUND_Init.  Call FSOUND_Close first.",
    "This command failed because FSOUND_Init was not called",
    "Error initializing output device.",
    "The output device is already in use and cannot be reused.",
    "Playing the sound failed.",
    "Soundcard does not support the features needed for this soundsystem (16bit stereo output)",
    "Error setting cooperative level for hardware.",
    "Error creating hardware sound buffer.",
    "File not found",
    "Unknown file format",
    "Error loading file",
    "Not enough memory ",
    "The version number of this file format is not supported",
    "An invalid parameter was passed to this function",
    "Tried to use an EAX command on a non EAX enabled channel or output.",
    "Failed to allocate a new channel",
    "Recording not supported on this device",
    "Required Mediaplayer codec is not installed",
};

}  // namespace

int InitSound(HWND owner) {
    // The library takes a buffer size only before FSOUND_Init, so this has to stay ahead of the
    // loop.
    FSOUND_SetBufferSize(BUFFER_MS);
    for (int attempt = 0; attempt < INIT_ATTEMPTS; ++attempt) {
        if (attempt > 0) Sleep(RETRY_MS);
        if (FSOUND_Init(MIX_RATE, SOFTWARE_CHANNELS, FSOUND_INIT_GLOBALFOCUS)) return 1;
    }
    // Read after the loop, so the error of the last attempt is the one shown.
    const char* text = SoundErrorText(static_cast<unsigned int>(FSOUND_GetError()));
    WCHAR wide[256] = {};
    MultiByteToWideChar(CP_ACP, 0, text, -1, wide, 256);
    MessageBoxW(owner, wide, u"Sound System Error", MB_OK);
    return 0;
}

const char* SoundErrorText(unsigned int code) {
    constexpr unsigned int known = sizeof ERROR_TEXTS / sizeof ERROR_TEXTS[0];
    // The table holds codes 0 to 18; 19 and up, or a negative code made huge by the unsigned cast,
    // give the fallback.
    return code < known ? ERROR_TEXTS[code] : "Unknown error";
}
