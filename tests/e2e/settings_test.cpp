// Settings across runs of the real executable: the key made at a first start, a session that
// quits through "Quit" found again at the next start, and runs that end otherwise saving
// nothing.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e_run.h"
#include "face_input.h"
#include "support/png_reader.h"

namespace gyrola::test {
namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t CLASSIC_PANEL = 0xC6E7DE;  // 0xRRGGBB as in the screenshots
constexpr std::uint32_t PLASTIC_PANEL = 0xFEFD91;
// The LCD list area of a screenshot, row by row.
std::vector<std::uint32_t> ListArea(const device::Image& shot) {
    std::vector<std::uint32_t> area;
    for (int y = LIST_PANEL.top; y < LIST_PANEL.bottom; ++y) {
        for (int x = LIST_PANEL.left; x < LIST_PANEL.right; ++x)
            area.push_back(shot.pixels[y * shot.width + x]);
    }
    return area;
}

// Whether most of the list area shows the skin's panel colour `panel`.
bool ListShowsPanel(const device::Image& shot, std::uint32_t panel) {
    const auto area = ListArea(shot);
    return std::count(area.begin(), area.end(), panel) > std::ssize(area) / 2;
}

class SettingsE2eTest : public E2eTest {
  protected:
    fs::path RegistryFile() const { return dir.path() / "config" / "gyrola" / "registry.reg"; }
    fs::path Shot(const std::string& name) const { return dir.path() / (name + ".png"); }
    std::string Screenshot(const std::string& name) const {
        return "screenshot " + Shot(name).string() + "\n";
    }
};

TEST_F(SettingsE2eTest, AFirstStartMakesTheKeyAndOnlyQuitWritesIt) {
    ASSERT_EQ(Run({"--script", Script("wait 300\n" + Screenshot("first") + "close\n")}).status, 0);
    const auto shot = ReadPng(Shot("first"));
    ASSERT_TRUE(shot);
    EXPECT_TRUE(ListShowsPanel(*shot, PLASTIC_PANEL)) << "a first start is Plastic";
    const std::string first = ReadFile(RegistryFile());
    EXPECT_NE(first.find("\n[HKEY_CURRENT_USER\\Software\\Quillmere\\Gyrola]\n"), std::string::npos)
        << first;
    EXPECT_EQ(first.find("\"Volume\""), std::string::npos) << "no value before a quit";

    // The window closed, or the run just ending: the file stays as it was, byte for byte.
    for (const char* script : {"wait 300\nclose\n", "wait 300\n"}) {
        SCOPED_TRACE(script);
        const Outcome o = Run({"--script", Script(std::string(script))});
        EXPECT_EQ(o.status, 0) << o.err;
        EXPECT_EQ(ReadFile(RegistryFile()), first);
    }
}

TEST_F(SettingsE2eTest, AQuitSessionIsFoundAgainAtTheNextStart) {
    fs::create_directories(dir.path() / "music" / "Album");
    fs::copy_file(fs::path(GYROLA_SOURCE_DIR) / "demo" / "Harbour Lights" / "01 Morning Tide.mp3",
                  dir.path() / "music" / "Album" / "01 Morning Tide.mp3");

    // Explore, into the folder, choose its track; five volume steps of 2 (the first move
    // only shows the volume); back to the main menu, which now offers "Last Played".
    std::string session =
        std::string("wait 300\n") + CENTRE + CENTRE + CENTRE + Stroke(6, 4.0) + MENU + MENU + MENU;
    // Settings: shuffle on, repeat to "All", the Classic skin; back to the main menu.
    session += Turn(2) + CENTRE + Turn(2) + CENTRE + Turn(1) + CENTRE + CENTRE + Turn(-2) + CENTRE +
               Turn(-1) + CENTRE + MENU + MENU;
    // Down to "Quit" and choose it.
    session += Turn(3) + Screenshot("quit1") + CENTRE;
    Outcome o = Run({"--script", Script(session)});
    ASSERT_EQ(o.status, 0) << o.err;

    // Each value with its type and size: dword is REG_DWORD of 4 bytes, a quoted text a
    // REG_SZ of its characters and the terminator.
    const std::string saved = ReadFile(RegistryFile());
    for (const char* line : {"\"Volume\"=dword:0000003c\n", "\"Shuffle\"=dword:00000001\n",
                             "\"Repeat\"=dword:00000002\n", "\"BackLight\"=dword:00000000\n",
                             "\"Shell\"=dword:00000000\n", "\"LastPld\"=\"\\\\Album\\\\\"\n"}) {
        EXPECT_NE(saved.find(line), std::string::npos) << line << saved;
    }

    // The next start: the Classic face, and "Last Played" in the main menu, which puts
    // "Quit" five steps down as before; quitting again stores the same values.
    o = Run({"--script",
             Script("wait 300\n" + Screenshot("start2") + Turn(5) + Screenshot("quit2") + CENTRE)});
    ASSERT_EQ(o.status, 0) << o.err;
    const auto start = ReadPng(Shot("start2"));
    ASSERT_TRUE(start);
    EXPECT_TRUE(ListShowsPanel(*start, CLASSIC_PANEL));
    const auto quit1 = ReadPng(Shot("quit1"));
    const auto quit2 = ReadPng(Shot("quit2"));
    ASSERT_TRUE(quit1 && quit2);
    EXPECT_TRUE(ListArea(*quit1) == ListArea(*quit2)) << "the same main menu, on Quit";
    EXPECT_EQ(ReadFile(RegistryFile()), saved);

    // A run that changes the skin and closes the window keeps the stored values.
    o = Run({"--script", Script("wait 300\n" + Turn(2) + CENTRE + Turn(1) + CENTRE + Turn(1) +
                                CENTRE + "close\n")});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(ReadFile(RegistryFile()), saved);
}

// Down to "Quit" (Explore, Settings, Hide, Display Off, Quit) and choose it.
const std::string kQuit = "wait 300\n" + Turn(4) + CENTRE;

// A registry of 200,000 values (5.5 MB) besides the player's: the player starts on its
// settings, and a quit writes them back with every other value kept.
TEST_F(SettingsE2eTest, ARegistryOfManyValuesIsReadAndWrittenWhole) {
    fs::create_directories(RegistryFile().parent_path());
    {
        std::ofstream out(RegistryFile());
        out << "GYROLA REGISTRY 1\n\n[HKEY_CURRENT_USER\\Software\\Quillmere\\Gyrola]\n"
               "\"Shell\"=dword:00000000\n";
        for (int i = 0; i < 200'000; ++i) out << "\"Extra " << i << "\"=dword:00000001\n";
    }
    ASSERT_EQ(Run({"--script", Script(Screenshot("start") + kQuit)}).status, 0);
    const auto start = ReadPng(Shot("start"));
    ASSERT_TRUE(start);
    EXPECT_TRUE(ListShowsPanel(*start, CLASSIC_PANEL)) << "its skin was read";
    const std::string saved = ReadFile(RegistryFile());
    EXPECT_NE(saved.find("\"Volume\"=dword:00000032\n"), std::string::npos);
    EXPECT_NE(saved.find("\"Extra 199999\"=dword:00000001\n"), std::string::npos);
    std::size_t extras = 0;
    for (std::size_t at = saved.find("\"Extra "); at != std::string::npos;
         at = saved.find("\"Extra ", at + 1)) {
        ++extras;
    }
    EXPECT_EQ(extras, 200'000u);
}

TEST_F(SettingsE2eTest, ARegistryFileTooLargeIsMovedAsideAndTheStartGoesOn) {
    fs::create_directories(RegistryFile().parent_path());
    std::ofstream(RegistryFile()) << "GYROLA REGISTRY 1\n";
    fs::resize_file(RegistryFile(), (16 << 20) + 1);
    const Outcome o = Run({"--script", Script(Screenshot("start") + kQuit)});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("registry.reg: larger than 16 MB; moved to "), std::string::npos) << o.err;
    const auto start = ReadPng(Shot("start"));
    ASSERT_TRUE(start);
    EXPECT_TRUE(ListShowsPanel(*start, PLASTIC_PANEL)) << "on the defaults";
    EXPECT_NE(ReadFile(RegistryFile()).find("\"Volume\"=dword:00000032"), std::string::npos);
}

// A registry file that cannot be read (here a folder in its place, which stops the superuser
// too) is said once and left alone: the player runs on its defaults and the quit writes
// nothing and says nothing more.
TEST_F(SettingsE2eTest, ARegistryFileThatCannotBeReadIsLeftAlone) {
    fs::create_directories(RegistryFile() / "inside");
    const Outcome o = Run({"--script", Script(Screenshot("start") + kQuit)});
    ASSERT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 2) << o.err;  // storage, registry
    EXPECT_NE(o.err.find("registry.reg: cannot read it (not a regular file)"), std::string::npos)
        << o.err;
    const auto start = ReadPng(Shot("start"));
    ASSERT_TRUE(start);
    EXPECT_TRUE(ListShowsPanel(*start, PLASTIC_PANEL));
    EXPECT_TRUE(fs::is_directory(RegistryFile() / "inside"));
    for (const auto& entry : fs::directory_iterator(RegistryFile().parent_path())) {
        EXPECT_EQ(entry.path(), RegistryFile()) << "nothing moved aside or left beside it";
    }
}

// A config folder that cannot be made: every save fails, and that is said once.
TEST_F(SettingsE2eTest, SettingsThatCannotBeSavedAreSaidOnce) {
    std::ofstream(dir.path() / "a file") << "x";
    const fs::path config = dir.path() / "a file" / "gyrola";
    const Outcome o = Run({"--config-dir", config.string(), "--script", Script(kQuit)});
    ASSERT_EQ(o.status, 0) << o.err;
    std::size_t said = 0;
    for (std::size_t at = o.err.find("cannot save"); at != std::string::npos;
         at = o.err.find("cannot save", at + 1)) {
        ++said;
    }
    EXPECT_EQ(said, 1u) << o.err;
}

}  // namespace
}  // namespace gyrola::test
