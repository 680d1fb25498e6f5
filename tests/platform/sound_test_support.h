// Shared by the sound library's tests: a device with a listening test host, the standard
// audio fixtures placed in its storage, and measures of what was heard.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "sound_test_host.h"
#include "support/album_check.h"
#include "support/test_device.h"
#include "tools/audio/fixtures.h"
#include "win/sound.h"

namespace gyrola::test {

/// The library's gain ramp for a stop, a seek or a volume change, and the lead of an end
/// notice before the stream's last frame is heard.
constexpr int kRampMs = 5;
constexpr int kEndLeadMs = 250;

/// How far, in steps of 16 bits, a sample that libmpg123 decodes may stray from the same
/// sample decoded another way (its 16-bit output, mpg123's command line, the same stream
/// before a seek). On x86 its decoders agree to the bit. On ARM its NEON synthesis rounds
/// its float output differently from its 16-bit one and from x86's, by the last bit.
#if defined(__x86_64__) || defined(__i386__)
constexpr int kDecoderLastBits = 0;
#else
constexpr int kDecoderLastBits = 1;
#endif

/// How far a format library's float decode may stand from its reference decoder's (flac,
/// oggdec, opusdec, ffmpeg), which the tests run as the build machine's own programs. Where
/// both are the machine's, the same library code decodes both to the bit. A cross build's
/// tests run under qemu with the target's libraries, whose vector code rounds the last bit of
/// a float otherwise than the build machine's: within one step of 16 bits.
#if defined(__x86_64__) || defined(__i386__)
constexpr float kReferenceFloatTolerance = 0;
#else
constexpr float kReferenceFloatTolerance = 1.0f / 32768;
#endif

/// The largest difference between `a` and the samples of `b` from `from` on, over `a`'s
/// length (b holds at least as many).
inline int LargestDifference(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b,
                             std::size_t from = 0) {
    int largest = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::abs(a[i] - b[from + i]));
    return largest;
}

/// The standard fixtures, made once per build folder.
inline const std::map<std::string, std::filesystem::path>& SoundFixtures() {
    static const auto set =
        fixtures::MakeStandardSet(std::filesystem::path(GYROLA_BINARY_DIR) / "fixtures");
    return set;
}

/// A low tone at half scale, five seconds at 44.1 kHz, whose own steps are small beside a
/// click's.
constexpr int kLowToneRate = 44100;
constexpr double kLowToneHz = 100;
constexpr double kLowToneAmplitude = 16384;
inline const std::filesystem::path& LowTone() {
    static const std::filesystem::path path = [] {
        // Beside the standard set, which makes the folder; each test runs in a process of its
        // own, and the first to need it makes it, under a name of its own until complete.
        SoundFixtures();
        const auto file = std::filesystem::path(GYROLA_BINARY_DIR) / "fixtures" / "low_tone.mp3";
        if (!std::filesystem::exists(file)) {
            const auto partial = file.string() + ".partial." + std::to_string(getpid());
            fixtures::MakeMp3(partial, {.frames = 5 * kLowToneRate,
                                        .lameArgs = {"-b", "256", "--cbr"},
                                        .toneHz = kLowToneHz});
            std::filesystem::rename(partial, file);
        }
        return file;
    }();
    return path;
}

/// The largest step between two neighbouring samples of the left channel of interleaved
/// stereo from frame `from` on.
inline int LargestStep(const std::vector<std::int16_t>& heard, std::size_t from) {
    const std::vector<std::int16_t> left = Left(heard);
    return LargestStep(std::span(left).subspan(std::min(from, left.size())));
}

/// The low tone's own steepest step, and the largest it may make: that, the ramp's slope over
/// 5 ms, and the dither's two steps.
inline double LowToneOwnStep() {
    return kLowToneAmplitude * 2 * 3.14159265 * kLowToneHz / kLowToneRate;
}
inline double LowToneStepLimit() {
    return LowToneOwnStep() + kLowToneAmplitude / (kLowToneRate * kRampMs / 1000.0) + 4;
}

/// Waits (ten seconds at most, for a loaded machine) until `done` holds.
inline bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

/// Root mean square of the left channel over frames [from, to) of interleaved stereo.
inline double LeftRms(const std::vector<std::int16_t>& heard, std::size_t from, std::size_t to) {
    to = std::min(to, heard.size() / 2);
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += double(heard[2 * i]) * heard[2 * i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

class SoundTest : public ::testing::Test {
  protected:
    /// Boots a device whose audio output runs as `output` says, at `rate` of its own; `init`
    /// starts the library as the player does.
    void Boot(SoundTestHost::Output output = SoundTestHost::Output::Clock, bool init = true,
              int rate = kPlayerMixRate) {
        device_.reset();
        device_ =
            std::make_unique<TestDevice>(nullptr, SoundTestHost::Make(output, &host_, true, rate));
        if (init) {
            ASSERT_TRUE(FSOUND_SetBufferSize(200));
            ASSERT_TRUE(FSOUND_Init(kPlayerMixRate, 48, FSOUND_INIT_GLOBALFOCUS));
        }
    }

    void SetUp() override { Boot(); }

    /// Copies a fixture (or any file) into the storage as `name`; returns its device path.
    std::string Place(const std::filesystem::path& file, const std::string& name) {
        std::filesystem::copy_file(file, device_->storage() / name,
                                   std::filesystem::copy_options::overwrite_existing);
        return "\\" + name;
    }
    std::string PlaceFixture(const std::string& fixture) {
        return Place(SoundFixtures().at(fixture), fixture + ".mp3");
    }

    FSOUND_STREAM* OpenFixture(const std::string& fixture) {
        return FSOUND_Stream_Open(PlaceFixture(fixture).c_str(), kPlayerStreamMode, 0, 0);
    }
    FSOUND_STREAM* OpenLowTone() {
        return FSOUND_Stream_Open(Place(LowTone(), "low.mp3").c_str(), kPlayerStreamMode, 0, 0);
    }

    /// Runs the device for `ms` of device time.
    void Run(std::uint32_t ms) { device_->device().clock.Sleep(ms); }

    std::uint64_t Now() { return device_->device().clock.Now(); }

    /// Root mean square of the left channel over frames [from, to) of what was heard.
    double Rms(std::size_t from, std::size_t to) const { return LeftRms(host_->heard(), from, to); }

    std::unique_ptr<TestDevice> device_;
    SoundTestHost* host_ = nullptr;
};

/// The tag fields of an open stream, each "NAME=value", each checked to be a Vorbis comment.
inline std::vector<std::string> StreamTagFields(FSOUND_STREAM* stream) {
    int count = 0;
    EXPECT_TRUE(FSOUND_Stream_GetNumTagFields(stream, &count));
    std::vector<std::string> fields;
    for (int i = 0; i < count; ++i) {
        FSOUND_TAGFIELD_TYPE type{};
        const char* name = nullptr;
        const void* value = nullptr;
        int length = 0;
        EXPECT_TRUE(FSOUND_Stream_GetTagField(stream, i, &type, &name, &value, &length));
        if (!name || !value) continue;
        EXPECT_EQ(type, FSOUND_TAGFIELD_VORBISCOMMENT);
        fields.push_back(std::string(name) + "=" +
                         std::string(static_cast<const char*>(value), std::size_t(length)));
    }
    return fields;
}

/// How many of `fields` are `field`.
inline long CountOf(const std::vector<std::string>& fields, const std::string& field) {
    return std::count(fields.begin(), fields.end(), field);
}

}  // namespace gyrola::test
