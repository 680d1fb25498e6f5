// Names in every script as the list shows them, through the real executable: emoji in colour
// and whole (a family, a skin tone, a flag), Arabic with its hamza and aligned right, decomposed
// Vietnamese and Korean as their composed forms, Thai and Japanese the size of the Latin, and
// Urdu, Bengali, Tamil and Ethiopic without a missing-glyph box. Held against pictures a person
// looked at when they were made (tests/reference/scripts_list_*.png).
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_run.h"
#include "face_input.h"
#include "support/png_reader.h"
#include "support/reference_picture.h"

namespace gyrola::test {
namespace {

namespace fs = std::filesystem;

TEST_F(E2eTest, NamesInEveryScriptShowWholeInTheList) {
    const std::vector<std::string> names = {
        "😀 ☕ 👨‍👩‍👧 👍🏽 🇯🇵",
        "أغنية الصباح",
        "A\u0302\u0301n \u0110o\u0323\u0302",                // Ấn Độ, decomposed
        "\u1112\u1161\u11AB\u1100\u116E\u11A8\u110B\u1165",  // 한국어, decomposed
        "เพลงไทย",
        "夜明けの港",
        "ہمارے گانے",
        "আমার সোনার বাংলা",
        "தமிழ் பாடல்",
        "ሰላም ዓለም",
    };
    for (const auto& name : names) fs::create_directories(dir.path() / "music" / name);
    const auto shot = [&](int page) {
        return (dir.path() / ("list" + std::to_string(page) + ".png")).string();
    };
    const Outcome o = Run({"--headless", "--script",
                           Script("wait 500\n" + CENTRE + "wait 100\nscreenshot " + shot(1) + "\n" +
                                  Turn(5) + "wait 100\nscreenshot " + shot(2) + "\n" + Turn(4) +
                                  "wait 100\nscreenshot " + shot(3) + "\n")
                               .string()});
    ASSERT_EQ(o.status, 0) << o.err;
    for (int page = 1; page <= 3; ++page) {
        const auto picture = ReadPng(shot(page));
        ASSERT_TRUE(picture);
        EXPECT_TRUE(
            MatchesReference(Crop(*picture, LIST_PANEL), "scripts_list_" + std::to_string(page)));
    }
}

}  // namespace
}  // namespace gyrola::test
