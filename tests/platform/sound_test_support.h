// Shared by the sound library's tests: a device with a listening test host, the standard
// audio fixtures placed in its storage, and measures of what was heard.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "sound_test_host.h"
#include "support/test_device.h"
#include "tools/audio/fixtures.h"
#include "win/sound.h"

namespace gyrola::test {

/// The library's gain ramp for a stop, a seek or a volume change, and the lead of an end
/// notice before the stream's last frame is heard.
constexpr int kRampMs = 5;
constexpr int kEndLeadMs = 250;

/// The standard fixtures, made once per build folder.
inline const std::map<std::string, std::filesystem::path>& SoundFixtures() {
    static const auto set =
        fixtures::MakeStandardSet(std::filesystem::path(GYROLA_BINARY_DIR) / "fixtures");
    return set;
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

    /// Runs the device for `ms` of device time.
    void Run(std::uint32_t ms) { device_->device().clock.Sleep(ms); }

    std::uint64_t Now() { return device_->device().clock.Now(); }

    /// Root mean square of the left channel over frames [from, to) of what was heard.
    double Rms(std::size_t from, std::size_t to) const { return LeftRms(host_->heard(), from, to); }

    std::unique_ptr<TestDevice> device_;
    SoundTestHost* host_ = nullptr;
};

}  // namespace gyrola::test
