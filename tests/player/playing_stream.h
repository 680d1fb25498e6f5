// A real track for the player's tests: a long, cheap tone opened through the sound library and
// made the current track, as starting a queue entry does.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "player_device.h"
#include "support/fixture_once.h"
#include "tools/audio/fixtures.h"
#include "win/sound.h"

namespace gyrola::test {

constexpr int LONG_TRACK_SEC = 600;

/// A 600-second tone (8 kHz mono at 8 kbit/s, so it encodes fast), made once per build folder.
inline const std::filesystem::path& LongTrackFile() {
    static const std::filesystem::path file =
        FixtureOnce("", "tone_600s_8k_mono.mp3", [](const std::filesystem::path& temp) {
            fixtures::MakeMp3(temp, {.rate = 8000,
                                     .channels = 1,
                                     .frames = 8000LL * LONG_TRACK_SEC,
                                     .lameArgs = {"-b", "8", "--cbr"}});
        });
    return file;
}

/// Starts the sound library (refused harmlessly when the player's start-up already did), opens
/// the long track from the player's storage and plays it from `atSec` as the current track.
inline void PlayLongTrack(PlayerDevice& player, int atSec) {
    FSOUND_SetBufferSize(200);
    FSOUND_Init(22050, 8, FSOUND_INIT_GLOBALFOCUS);
    std::filesystem::copy_file(LongTrackFile(), player.test().storage() / "long.mp3",
                               std::filesystem::copy_options::overwrite_existing);
    FSOUND_STREAM* stream =
        FSOUND_Stream_Open("\\long.mp3", FSOUND_LOOP_OFF | FSOUND_NORMAL | FSOUND_2D, 0, 0);
    ASSERT_NE(stream, nullptr) << "sound library error " << FSOUND_GetError();
    g_app.stream = stream;
    g_app.streamOpen = TRUE;
    g_app.paused = FALSE;
    g_app.trackLengthSec = FSOUND_Stream_GetLengthMs(stream) / 1000;
    g_app.channel = FSOUND_Stream_Play(FSOUND_FREE, stream);
    FSOUND_Stream_SetTime(stream, atSec * 1000);
    g_app.positionSec = atSec;
    g_app.resumeMs = atSec * 1000;
}

}  // namespace gyrola::test
