// A boot that fails part way leaves nothing behind: the families already up go down before
// the host, no device stays current, and the next boot succeeds.
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>

#include "boot/test_hooks.h"
#include "kernel/kernel_state.h"
#include "null_host.h"
#include "support/test_device.h"

namespace gyrola::test {
namespace {

using device::BootStage;

// The first part of the device up and so the last to go: notes whether every family of the
// device had gone when it did.
class LastHost : public NullHost {
  public:
    explicit LastHost(bool* familiesGoneFirst) : familiesGoneFirst_(familiesGoneFirst) {}
    ~LastHost() override {
        const device::Device& d = device::Current();
        *familiesGoneFirst_ = !d.kernel && !d.gdi && !d.user && !d.sound;
    }

  private:
    bool* familiesGoneFirst_;
};

void OneInstance(device::Options& options) {
    options.singleInstance = true;
}

class BootTest : public testing::TestWithParam<BootStage> {};

TEST_P(BootTest, AStepThatFailsTakesDownWhatIsUpAndTheNextBootSucceeds) {
    bool familiesGoneFirst = false;
    device::FailNextBootAt(GetParam());
    EXPECT_THROW(
        TestDevice(OneInstance,
                   [&](device::Device&) { return std::make_unique<LastHost>(&familiesGoneFirst); }),
        std::runtime_error);
    EXPECT_TRUE(familiesGoneFirst) << "the host went down, and last";
    EXPECT_FALSE(device::HasCurrent());

    TestDevice next(OneInstance);
    EXPECT_TRUE(next.device().kernel->instance.server) << "every step of the next boot ran";
}

std::string StageName(const testing::TestParamInfo<BootStage>& info) {
    constexpr std::array kNames = {"Kernel",       "Gdi",   "User",
                                   "ListBoxClass", "Sound", "InstanceServer"};
    return kNames[static_cast<std::size_t>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryStep, BootTest,
                         testing::Values(BootStage::Kernel, BootStage::Gdi, BootStage::User,
                                         BootStage::ListBoxClass, BootStage::Sound,
                                         BootStage::InstanceServer),
                         StageName);

}  // namespace
}  // namespace gyrola::test
