// The program as `cmake --install` puts it in place: the executable, its manual page, desktop
// entry, AppStream data and icons, the kiosk's systemd unit, and the demo library that the
// installed player browses when there is no music folder.
#include <cstdlib>
#include <string>

#include "e2e_run.h"

namespace gyrola::test {
namespace {

namespace fs = std::filesystem;

TEST_F(E2eTest, AnInstalledPlayerFindsItsDemoLibrary) {
    const fs::path prefix = dir.path() / "prefix";
    const std::string command = std::string("'") + GYROLA_CMAKE + "' --install '" +
                                GYROLA_BINARY_DIR + "' --prefix '" + prefix.string() + "' >'" +
                                (dir.path() / "install.log").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFile(dir.path() / "install.log");

    const fs::path share = prefix / "share";
    EXPECT_TRUE(fs::exists(prefix / "bin" / "gyrola"));
    const std::string entry = ReadFile(share / "applications" / "gyrola.desktop");
    for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Gyrola\n",
                             "\nExec=gyrola\n", "\nIcon=gyrola\n"}) {
        EXPECT_NE(entry.find(line), std::string::npos) << line;
    }
    for (const char* size : {"16x16", "32x32", "48x48", "64x64", "128x128", "256x256"}) {
        EXPECT_TRUE(fs::exists(share / "icons" / "hicolor" / size / "apps" / "gyrola.png")) << size;
    }
    EXPECT_TRUE(fs::exists(share / "man" / "man6" / "gyrola.6.gz"));
    EXPECT_TRUE(fs::exists(share / "metainfo" / "org.gyrola.Gyrola.metainfo.xml"));
    const fs::path demo = share / "gyrola" / "demo";
    EXPECT_TRUE(fs::exists(demo / "Harbour Lights" / "01 Morning Tide.mp3"));
    // The kiosk's unit starts this very program.
    const std::string unit = ReadFile(prefix / "lib" / "systemd" / "user" / "gyrola-kiosk.service");
    EXPECT_NE(unit.find("\nExecStart=" + (prefix / "bin" / "gyrola").string() + " --fullscreen "),
              std::string::npos)
        << unit;

    // No --storage and no music folder in the home folder: the installed demo library.
    const Outcome o =
        RunProgram((prefix / "bin" / "gyrola").string(), {"--script", Script("wait 100\n")});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_NE(o.err.find("gyrola: storage: " + demo.string() + "\n"), std::string::npos) << o.err;
}

TEST_F(E2eTest, HelpNamesTheKeysOfTheWindow) {
    const Outcome help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* text : {"Enter", "centre button", "Left", "MENU", "Right", "PLAY/PAUSE",
                             "Up, Down", "mouse wheel", "Quit"}) {
        EXPECT_NE(help.out.find(text), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace gyrola::test
