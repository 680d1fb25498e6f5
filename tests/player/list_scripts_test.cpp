// Right-to-left names in the folder list: fitted to their row between clusters, with the "..."
// at the logical end, which a right-to-left line shows at its left; and aligned to the right,
// where they start, beside left-to-right names aligned to the left.
#include <filesystem>

#include "nav_helpers.h"

namespace gyrola::test {
namespace {

// Lam-alef with a fatha (three units, one cluster) and beh with a kasra (two units, one
// cluster), over and over: cutting by units would split a cluster at most places.
constexpr std::u16string_view kBlock = u"لاَبِ";
constexpr std::size_t kListLeft = 29;  // the list box's place on the screen
constexpr std::size_t kListTop = 28;
constexpr int kRowHeight = 18;

std::u16string LongName() {
    std::u16string name;
    for (int i = 0; i < 12; ++i) name += kBlock;
    return name;
}

// UTF-8 of text whose characters all lie below U+0800.
std::string Utf8(std::u16string_view text) {
    std::string out;
    for (const char16_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

class ListScriptsTest : public NavTest {
  protected:
    void SetUp() override {
        const std::filesystem::path root = player.test().storage();
        std::filesystem::create_directories(root / "A");
        std::filesystem::create_directories(root / Utf8(LongName()));
        std::filesystem::create_directories(root / Utf8(kBlock));  // sorts before the long name
        ASSERT_TRUE(player.Start());
        Choose(u"Explore\t>");
    }
};

// The first and last columns of row `row` of the list with anything but the panel's colour.
std::pair<int, int> RowInk(PlayerDevice& player, int row) {
    int first = -1;
    int last = -1;
    for (int x = static_cast<int>(kListLeft); x < static_cast<int>(kListLeft) + 170; ++x) {
        for (int y = 0; y < kRowHeight; ++y) {
            if (player.ScreenPixel(x, static_cast<int>(kListTop) + row * kRowHeight + y) ==
                g_app.skinColor) {
                continue;
            }
            if (first < 0) first = x;
            last = x;
        }
    }
    return {first, last};
}

TEST_F(ListScriptsTest, ALongArabicNameIsCutBetweenClustersWithTheDotsAtItsLeft) {
    ASSERT_EQ(ListTexts().size(), 3u);
    const std::u16string entry = ListText(2);
    ASSERT_GT(entry.size(), 5u);
    ASSERT_EQ(entry.substr(entry.size() - 5), u"...\t>");
    const std::u16string kept = entry.substr(0, entry.size() - 5);
    EXPECT_EQ(LongName().substr(0, kept.size()), kept);
    ASSERT_FALSE(kept.empty());
    const std::size_t inBlock = kept.size() % kBlock.size();
    EXPECT_TRUE(inBlock == 0 || inBlock == 3) << "cut inside a cluster after unit " << kept.size();

    // The row's first pixels from the left are the three dots, small and side by side on the
    // baseline; the letters follow them.
    SIZE dots{};
    GetTextExtentPoint32W(g_app.hdcMain, u"...", 3, &dots);
    TEXTMETRICW tm{};
    GetTextMetricsW(g_app.hdcMain, &tm);
    // The text reads from the right: it ends at the list's right margin.
    RECT list{};
    GetClientRect(Lcd(IDC_LIST), &list);
    const std::u16string shown = entry.substr(0, entry.size() - 2);  // less the "\t>"
    SIZE width{};
    GetTextExtentPoint32W(g_app.hdcMain, shown.data(), static_cast<int>(shown.size()), &width);
    const int left = static_cast<int>(kListLeft) + list.right - 2 - width.cx;
    EXPECT_EQ(RowInk(player, 2).first, left + 1) << "the first dot, one pixel into its advance";
    const int top = static_cast<int>(kListTop) + 2 * kRowHeight + (kRowHeight - tm.tmHeight) / 2;
    const int baseline = top + tm.tmAscent;
    int blobs = 0;
    bool inBlob = false;
    for (int x = left; x < left + dots.cx; ++x) {
        bool ink = false;
        for (int y = top; y < top + tm.tmHeight; ++y) {
            if (player.ScreenPixel(x, y) == g_app.skinColor) continue;
            ink = true;
            EXPECT_GE(y, baseline - 4) << x << "," << y;
            EXPECT_LT(y, baseline + 1) << x << "," << y;
        }
        blobs += ink && !inBlob;
        inBlob = ink;
    }
    EXPECT_EQ(blobs, 3);
    int tall = 0;
    for (int x = left + dots.cx; x < left + dots.cx + 20; ++x) {
        for (int y = top; y < baseline - 5; ++y)
            tall += player.ScreenPixel(x, y) != g_app.skinColor;
    }
    EXPECT_GT(tall, 5);
}

// A short Arabic name starts at the right, just before the folders' marker; the Latin name
// at the left margin.
TEST_F(ListScriptsTest, RightToLeftNamesAlignRightAndLeftToRightNamesLeft) {
    ASSERT_EQ(ListTexts().size(), 3u);
    Select(2);  // the selected row is inverted: the two others are drawn as they are
    player.Pump();
    const int latin = RowInk(player, 0).first;
    const int arabic = RowInk(player, 1).first;
    EXPECT_EQ(latin, static_cast<int>(kListLeft) + 2) << "the A at the margin";
    EXPECT_GT(arabic, latin + 100);
}

}  // namespace
}  // namespace gyrola::test
