// registry.reg under a hard stop: a process that keeps changing a value is killed at random
// moments; the file it leaves must always parse and hold one of the states it saved.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "core/device.h"
#include "kernel/reg_text.h"
#include "support/temp_dir.h"
#include "win/registry.h"

namespace gyrola::test {
namespace {

namespace fs = std::filesystem;

// The text of saved state n: its number, then a filler whose length changes from state to
// state, so that the file grows and shrinks across saves.
std::u16string StateText(int n) {
    const std::string number = std::to_string(n);
    std::u16string text(number.begin(), number.end());
    text += u':';
    text.append(static_cast<std::size_t>(n * 7919LL % 4000), static_cast<char16_t>(u'a' + n % 26));
    return text;
}

// The child: a device whose every change saves registry.reg, saving state after state from
// `first` on until it is killed. A byte on `ready` says the device is up and saving starts.
[[noreturn]] void SaveForever(const fs::path& root, int first, int ready) {
    device::Options options;
    options.headless = true;
    options.storage = root / "storage";
    options.configDir = root / "config";
    options.runtimeDir = root / "run";
    options.singleInstance = false;
    device::ScopedDevice device(options);
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\Soak", 0, nullptr, 0, 0, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        _exit(3);
    }
    const char up = 1;
    if (write(ready, &up, 1) != 1) _exit(4);
    for (int n = first;; ++n) {
        const std::u16string text = StateText(n);
        RegSetValueExW(key, u"State", 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
    }
}

// The saved state the file holds: its number, 0 for none yet, -1 when the file is no state.
int SavedState(const fs::path& file, std::string* why) {
    if (!fs::exists(file)) return 0;
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const auto tree = device::ReadRegText(text.str(), why);
    if (!tree) return -1;
    const device::RegKey* key = tree->FindSubkey(u"Software");
    key = key ? key->FindSubkey(u"Soak") : nullptr;
    if (!key) return 0;
    const device::RegValue* value = key->FindValue(u"State");
    if (!value) return 0;  // the key was made and saved before its first value
    if (value->type != REG_SZ || value->data.size() < 4) return -1;
    std::u16string saved(value->data.size() / 2 - 1, u'\0');
    std::memcpy(saved.data(), value->data.data(), saved.size() * 2);
    const int n = std::stoi(std::string(saved.begin(), saved.begin() + saved.find(u':')));
    return saved == StateText(n) ? n : -1;
}

TEST(RegistryHardStopTest, AKilledSaveLeavesTheOldStateOrTheNewOne) {
    TempDir root;
    std::mt19937 random(12);
    int before = 0;  // the state the file held before this round
    int saves = 0;   // rounds in which a save was finished
    const fs::path file = root.path() / "config" / "registry.reg";
    for (int round = 1; round <= 30; ++round) {
        // Each round's states are numbered from round * 100000, so the file tells them apart.
        const int first = round * 100'000;
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            SaveForever(root.path(), first, ready[1]);
        }
        close(ready[1]);
        // The kill falls at a random moment after the device is up, however long booting took
        // on a loaded machine; every other round it falls after a save of this round is in
        // place, so that kills between saves are always among those tried.
        char up = 0;
        ASSERT_EQ(read(ready[0], &up, 1), 1) << "the saving process did not start";
        close(ready[0]);
        if (round % 2 == 0) {
            std::string why;
            int state = 0;
            while ((state = SavedState(file, &why)) >= 0 && state < first &&
                   waitpid(child, nullptr, WNOHANG) == 0) {
                sched_yield();
            }
        }
        usleep(std::uniform_int_distribution(2'000, 60'000)(random));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving process ended by itself";

        std::string why;
        const int state = SavedState(file, &why);
        ASSERT_GE(state, 0) << "round " << round << ": registry.reg is no saved state " << why;
        ASSERT_TRUE(state == before || state >= first)
            << "round " << round << ": state " << state << " after " << before;
        saves += state >= first;
        before = state;
    }
    EXPECT_GT(saves, 0) << "no save finished before any kill";
}

}  // namespace
}  // namespace gyrola::test
