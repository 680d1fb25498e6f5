// Audio for the playback tests, made once per build folder from synthesised sound: five short
// tones of different lengths that tell the tracks apart, and a long silence with two marks.
#pragma once

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "support/fixture_once.h"
#include "tools/audio/encoder.h"
#include "tools/audio/fixtures.h"
#include "tools/audio/synth.h"

namespace gyrola::test {

constexpr int kFixtureRate = 22050;  // the player's mix rate too
// The sound library mixes 1024 frames at a time: 47 ms at the player's mix rate, rounded up.
constexpr int kOutputBlockMs = 47;

/// The five tracks of the queue tests by name; "Alpha" lasts 2.5 s, each next one a second
/// longer, so trackLengthSec names the open track (2 for Alpha .. 6 for Echo).
inline const char* const kTrackNames[] = {"Alpha", "Bravo", "Charlie", "Delta", "Echo"};

// Makes `name` in the fixture folder with `make` unless it is there already.
template <typename Make>
std::filesystem::path PlaybackFixture(const std::string& name, Make make) {
    return FixtureOnce("playback", name, make);
}

// At 64 kbit/s a frame has room for the encoder's gapless header, so each file plays from its
// first source sample and for its exact length.

/// Track `n` (0 for Alpha): a tone lasting n + 2.5 seconds.
inline std::filesystem::path TrackFixture(int n) {
    return PlaybackFixture(std::string(kTrackNames[n]) + ".mp3", [n](const auto& path) {
        fixtures::MakeMp3(path, {.rate = kFixtureRate,
                                 .channels = 1,
                                 .frames = kFixtureRate * (2 * n + 5) / 2,
                                 .lameArgs = {"-b", "64", "--cbr"},
                                 .toneHz = 220.0 * (n + 1)});
    });
}

/// An Opus file named `name` of two seconds of a tone, tagged with `tags` ("NAME=value", UTF-8)
/// by the Opus encoder.
inline std::filesystem::path TaggedOpusFixture(const std::string& name,
                                               const std::vector<std::string>& tags) {
    return PlaybackFixture(name + ".opus", [&](const std::filesystem::path& path) {
        std::vector<std::string> command{"opusenc", "--quiet"};
        for (const std::string& tag : tags) command.insert(command.end(), {"--comment", tag});
        command.insert(command.end(), {"{in}", "{out}"});
        fixtures::EncodeWith(fixtures::Tone(kFixtureRate, 1, 2 * kFixtureRate, 440.0, 0.5), path,
                             command, "opus-tools");
    });
}

/// Where the marks of MarksFixture() lie, in ms: a short one before and a longer one after.
constexpr int kFirstMarkMs = 83'356;
constexpr int kSecondMarkMs = 83'556;
constexpr int kMarkEndMs = 83'756;

/// 90 seconds of silence with two 440 Hz marks: [kFirstMarkMs, +50 ms) and
/// [kSecondMarkMs, kMarkEndMs).
inline std::filesystem::path MarksFixture() {
    return PlaybackFixture("Marks.mp3", [](const auto& path) {
        fixtures::Pcm pcm{kFixtureRate, 1, std::vector<std::int16_t>(90 * kFixtureRate)};
        auto mark = [&](int fromMs, int toMs) {
            for (int i = fromMs * kFixtureRate / 1000; i < toMs * kFixtureRate / 1000; ++i) {
                pcm.samples[i] = static_cast<std::int16_t>(
                    16000 * std::sin(2 * M_PI * 440.0 * i / kFixtureRate));
            }
        };
        mark(kFirstMarkMs, kFirstMarkMs + 50);
        mark(kSecondMarkMs, kMarkEndMs);
        fixtures::EncodeMp3(pcm, path, {"-b", "64", "--cbr", "--resample", "22.05", "-m", "m"});
    });
}

}  // namespace gyrola::test
