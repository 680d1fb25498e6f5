// The album the resume tests play: five long sweeps, each through a band of its own, so that a
// stretch of any recording tells which track it came from and where in it; what the player
// keeps of a run (its resume record); and the script that reaches the third track of the
// shuffled queue at 1:23.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace gyrola::test {

constexpr int kResumeRate = 44100;       // the tracks' rate and the headless output's
constexpr int kResumeTracks = 5;         // 01.mp3 to 05.mp3
constexpr int kResumeTrackSeconds = 90;  // each
constexpr int kResumeSeekMs = 83'000;    // 1:23, where the scripts seek to

/// Copies the album into `folder` (made once per build folder).
void PlaceResumeAlbum(const std::filesystem::path& folder);

/// mpg123's decode of track `n` (0 to 4), left channel.
const std::vector<std::int16_t>& ResumeTrackDecode(int n);

/// A stretch of a recording's left channel found in one track's decode.
struct Heard {
    int track = -1;          // 0 to 4
    std::size_t from = 0;    // where in the track, in frames
    std::size_t frames = 0;  // how long
    std::size_t at = 0;      // where in the recording
    double StartMs() const { return from * 1000.0 / kResumeRate; }
    double EndMs() const { return (from + frames) * 1000.0 / kResumeRate; }
};

/// The stretches of at least 0.1 s of `left` (a recording's left channel), each named by its
/// track, in order.
std::vector<Heard> HeardTracks(const std::vector<std::int16_t>& left);

/// The left channel of a WAV the player wrote, read as far as its data goes (also one that a
/// killed run never finished).
std::vector<std::int16_t> WavLeft(const std::filesystem::path& file);

/// registry.reg for `configHome` (the XDG_CONFIG_HOME) with the volume at 100, so that the
/// tracks play bit-exact, and nothing else.
void SeedFullVolume(const std::filesystem::path& configHome);

/// The value of `name` in the resume record of `configHome`; nothing when there is none.
std::optional<std::string> ResumeField(const std::filesystem::path& configHome,
                                       const std::string& name);

/// Headless script lines from the first start: shuffle on in Settings, Explore, the album, its
/// third file; FORWARD twice (the queue's third place, "3/5"); three and a half seconds of play,
/// PLAY/PAUSE, and the seek view's keys to 1:23 (ten steps of 8 s from 0:03), committed; still
/// paused.
std::string ThirdTrackAt123();

}  // namespace gyrola::test
