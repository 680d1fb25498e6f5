// The skin art: the committed files under res/ are exactly what tools/skin_art makes, the
// program carries every one of them, and each picture has the size, key colours and shapes
// that the face and the panels are drawn with.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "player_resources.h"
#include "skin/layout.h"
#include "support/png_reader.h"
#include "support/read_file.h"
#include "support/test_device.h"

namespace gyrola {
namespace {

namespace fs = std::filesystem;

// The colour key: pixels of this colour are the see-through ones. These constants compare directly
// with what `Bmp8::at` returns, which is also 0xRRGGBB with a zero top byte.
constexpr std::uint32_t kMagenta = 0xFF00FF;
constexpr std::uint32_t kWhite = 0xFFFFFF;
constexpr std::uint32_t kClassicPanel = 0xC6E7DE;  // as 0xRRGGBB
constexpr std::uint32_t kPlasticPanel = 0xFEFD91;

const fs::path kRes = fs::path(GYROLA_SOURCE_DIR) / "res";

// An 8-bit palette BMP as the generator writes it; nothing when the bytes are anything else.
struct Bmp8 {
    int width = 0;
    int height = 0;
    std::array<std::uint32_t, 256> palette{};
    std::vector<std::uint8_t> index;  // top row first

    // Does no range check: x and y must lie inside the picture, or the index runs into another row
    // or past the end.
    std::uint32_t at(int x, int y) const { return palette[index[y * width + x]]; }
};

// Reads four bytes, lowest first, whatever the byte order of the machine. It checks no bounds, so
// the caller must know that `at + 3` is inside the data.
std::uint32_t U32(std::span<const std::byte> d, std::size_t at) {
    return std::to_integer<std::uint32_t>(d[at]) | std::to_integer<std::uint32_t>(d[at + 1]) << 8 |
           std::to_integer<std::uint32_t>(d[at + 2]) << 16 |
           std::to_integer<std::uint32_t>(d[at + 3]) << 24;
}

// Accepts one layout only: a 14-byte file header, a 40-byte info header and 256 palette entries of
// four bytes, so the pixels start at byte 1078. The size test comes first because the `U32` reads
// after it rely on those bytes being there.
std::optional<Bmp8> ReadBmp8(std::span<const std::byte> d) {
    if (d.size() < 54 + 1024 || d[0] != std::byte{'B'} || d[1] != std::byte{'M'}) return {};
    Bmp8 bmp;
    bmp.width = static_cast<int>(U32(d, 18));
    bmp.height = static_cast<int>(U32(d, 22));
    // Rows are stored in multiples of four bytes: a width of 95 takes 96 and a width of 190 takes
    // 192.
    const std::size_t stride = (static_cast<std::size_t>(bmp.width) + 3) & ~std::size_t{3};
    const std::size_t offset = 14 + 40 + 1024;
    // The word at 26 holds two 16-bit fields, one plane in the low half and 8 bits per pixel in
    // the high half. The positive height means rows stored from the bottom up, and the exact total
    // size keeps the pixel loop below within the data.
    bool ok = U32(d, 2) == d.size() && U32(d, 10) == offset && U32(d, 14) == 40 &&
              (U32(d, 26) & 0xFFFF) == 1 && (U32(d, 26) >> 16) == 8 && U32(d, 30) == 0 &&
              U32(d, 46) == 256 && bmp.width > 0 && bmp.height > 0 &&
              d.size() == offset + stride * static_cast<std::size_t>(bmp.height);
    if (!ok) return {};
    // An entry is stored as blue, green, red and a spare byte, so the little-endian read already
    // gives 0xRRGGBB once the mask drops the spare one.
    for (int i = 0; i < 256; ++i) bmp.palette[i] = U32(d, 54 + 4 * i) & 0xFFFFFF;
    for (int y = 0; y < bmp.height; ++y) {
        // The bottom row is stored first: in a picture 55 rows high, y = 0 reads stored row 54.
        std::size_t row = offset + stride * static_cast<std::size_t>(bmp.height - 1 - y);
        for (int x = 0; x < bmp.width; ++x) {
            bmp.index.push_back(std::to_integer<std::uint8_t>(d[row + x]));
        }
        // Padding must be zero as well; at a width of 95 that is one byte in each row.
        for (std::size_t pad = bmp.width; pad < stride; ++pad) {
            if (d[row + pad] != std::byte{0}) return {};
        }
    }
    return bmp;
}

// Both the name and the id have to match, so a named picture is found with the default id of 0.
// Returns null when nothing matches.
const device::Resource* Find(std::u16string_view name, int id = 0) {
    for (const device::Resource& r : PlayerResources()) {
        if (r.name == name && r.id == id) return &r;
    }
    return nullptr;
}

// Throws instead of returning nothing, so a test can use the result unchecked: GoogleTest reports
// the exception as a failure of that test.
Bmp8 Load(std::u16string_view name, int id = 0) {
    const device::Resource* r = Find(name, id);
    if (!r) throw std::runtime_error("resource missing");
    std::optional<Bmp8> bmp = ReadBmp8(r->data);
    if (!bmp) throw std::runtime_error("not an 8-bit BMP");
    return *bmp;
}

// The alpha of a pixel that ReadPng read with its alpha.
std::uint8_t Alpha(const device::Image& image, int x, int y) {
    // `ReadPng` keeps the alpha in the top byte of each pixel.
    return static_cast<std::uint8_t>(image.pixels[y * image.width + x] >> 24);
}

// Two pictures alike in size and every pixel.
bool SamePicture(const std::optional<device::Image>& a, const std::optional<device::Image>& b) {
    // Two pictures that are both missing count as different, so a file that cannot be read does
    // not pass as a match.
    return a && b && a->width == b->width && a->height == b->height && a->pixels == b->pixels;
}

// Widens byte by byte, which is right for ASCII names only.
std::u16string U16(const std::string& s) {
    return {s.begin(), s.end()};
}

// Compares in both directions: each file the generator makes must match its committed twin, and
// each committed picture must be among those it makes. Other files under res/, such as the
// resource list, are left out of the second check.
TEST(SkinArt, GeneratorRemakesTheCommittedFilesByteForByte) {
    test::TempDir out;
    const fs::path tool = fs::path(GYROLA_BINARY_DIR) / "tools/skin_art/gyrola_skin_art";
    ASSERT_TRUE(fs::exists(tool)) << tool;
    // Appended piece by piece: g++ 12 misjudges "'" + std::string as an overlapping copy.
    std::string command = GYROLA_EMULATOR " '";
    // The quotes keep a path with spaces in it as one argument for the shell that `std::system`
    // starts.
    command += tool.string() + "' '" + out.path().string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);

    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(out.path())) {
        if (!entry.is_regular_file()) continue;
        fs::path relative = fs::relative(entry.path(), out.path());
        if (relative.extension() == ".png") {
            // Compressed bytes may differ between zlib versions; the pictures may not.
            const auto made = test::ReadPng(entry.path(), true);
            ASSERT_TRUE(made) << relative;
            EXPECT_TRUE(SamePicture(made, test::ReadPng(kRes / relative, true))) << relative;
        } else {
            // Comparing inside EXPECT_TRUE makes a failure print the path and not two binary
            // strings. `ReadFile` gives an empty string for a missing file, so a generated file
            // with content but no committed twin fails here.
            EXPECT_TRUE(test::ReadFile(entry.path()) == test::ReadFile(kRes / relative))
                << relative;
        }
        ++compared;
    }
    // No picture under res/ is left over from an older generator.
    for (const auto& entry : fs::recursive_directory_iterator(kRes)) {
        if (entry.path().extension() != ".bmp" && entry.path().extension() != ".png") continue;
        EXPECT_TRUE(fs::exists(out.path() / fs::relative(entry.path(), kRes))) << entry.path();
    }
    // The first loop passes when it has nothing to compare; this count makes a generator that
    // wrote too little fail.
    EXPECT_GT(compared, 30);
}

// The desktop icons: each hicolor size, opaque inside the tile, clear in its rounded corners.
TEST(SkinArt, DesktopIconsComeInEveryThemeSize) {
    for (int size : {16, 32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const std::string side = std::to_string(size);
        const auto icon =
            test::ReadPng(kRes / "hicolor" / (side + "x" + side) / "apps/gyrola.png", true);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->width, size);
        EXPECT_EQ(icon->height, size);
        // Smaller sizes round the corner within its one pixel.
        const int cornerAlpha = size >= 64 ? 0 : 254;
        // For sizes 16 to 48 the limit of 254 asks only that the corner is not fully opaque; from
        // 64 up the corner has to be fully clear.
        EXPECT_LE(Alpha(*icon, 0, 0), cornerAlpha);
        EXPECT_LE(Alpha(*icon, size - 1, size - 1), cornerAlpha);
        EXPECT_EQ(Alpha(*icon, size / 2, size / 2), 255);
        EXPECT_EQ(Alpha(*icon, size / 2, 0), 255) << "the tile reaches the edge between corners";
    }
}

TEST(SkinArt, ProgramCarriesEveryListedFile) {
    std::ifstream list(kRes / "resources.list");
    std::string line;
    std::size_t listed = 0;
    while (std::getline(list, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string kind, name, file;
        fields >> kind >> name >> file;
        // A name that starts with a digit is a resource number, looked up by id; any other is
        // looked up by name. The cast is needed because `isdigit` is undefined for negative char
        // values.
        bool numbered = std::isdigit(static_cast<unsigned char>(name[0])) != 0;
        const device::Resource* r = numbered ? Find(u"", std::stoi(name)) : Find(U16(name));
        ASSERT_NE(r, nullptr) << name;
        EXPECT_EQ(r->type,
                  kind == "icon" ? device::ResourceType::Icon : device::ResourceType::Bitmap);
        const std::string bytes = test::ReadFile(kRes / file);
        // This has to stop the test on a mismatch, since the `memcmp` below reads `bytes.size()`
        // bytes from both sides.
        ASSERT_EQ(r->data.size(), bytes.size()) << name;
        EXPECT_EQ(std::memcmp(r->data.data(), bytes.data(), bytes.size()), 0) << name;
        ++listed;
    }
    // Equal counts mean that the program carries nothing beyond the list. They also catch a list
    // that could not be opened, which would leave `listed` at 0.
    EXPECT_EQ(PlayerResources().size(), listed);
}

TEST(SkinArt, EveryPictureHasItsSize) {
    struct Size {
        const char16_t* name;
        int width;
        int height;
    };
    const Size sizes[] = {
        {u"IDB_BKGRD", FACE_WIDTH, FACE_HEIGHT},
        {u"IDB_BACK", 95, 55},
        {u"IDB_MENU", 95, 55},
        {u"IDB_PLAYPAUSE", 95, 55},
        {u"IDB_FORWARD", 95, 55},
        {u"IDB_THUMB", THUMB_SIZE, THUMB_SIZE},
        {u"IDB_BORDER", 190, 117},
        {u"IDB_BACKDN", 95, 55},
        {u"IDB_MENUDN", 95, 55},
        {u"IDB_PLAYPAUSEDN", 95, 55},
        {u"IDB_FORWARDDN", 95, 55},
        {u"IDB_BATTERY", 20, 10},
        {u"IDB_VOLDOWN", 23, 9},
        {u"IDB_PAUSE", 9, 9},
        {u"IDB_PLAY", 9, 9},
        {u"IDB_SHUFFLE", 11, 7},
        {u"IDB_RPTONE", 11, 7},
        {u"IDB_RPTALL", 11, 7},
        {u"IDB_SKIP", 22, 9},
    };
    for (const Size& s : sizes) {
        std::u16string name = s.name;
        // The width decides which names are tried: `IDB_BACK`, 95 wide, is also loaded as
        // `IDB_BACKP`, while `IDB_VOLDOWN`, 23 wide, is loaded once.
        std::vector<std::u16string> names{name};
        // The face bitmaps come in both skins; the small icons once.
        if (s.width >= THUMB_SIZE) names.push_back(name + u"P");
        for (const std::u16string& n : names) {
            Bmp8 bmp = Load(n);
            EXPECT_EQ(bmp.width, s.width);
            EXPECT_EQ(bmp.height, s.height);
        }
    }
    const device::Resource* icon = Find(u"", 101);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->type, device::ResourceType::Icon);
    // The icon's data is an 8-bit BMP too, so the same reader has to accept it.
    EXPECT_TRUE(ReadBmp8(icon->data).has_value());
}

// `suffix` is appended to the name of a face bitmap to get this skin's version, and `panel` is the
// colour its LCD window must have.
struct Skin {
    std::u16string suffix;
    std::uint32_t panel;
};
const Skin kSkins[] = {{u"", kClassicPanel}, {u"P", kPlasticPanel}};

// Key pixels are shown only where the picture means it; every visible colour stays far from
// the key, so that no antialiased edge turns see-through.
void ExpectVisibleColoursFarFromKey(const Bmp8& bmp) {
    // Walks the pixels and not the palette, so an entry that no pixel uses may lie close to the
    // key.
    for (std::uint8_t i : bmp.index) {
        std::uint32_t c = bmp.palette[i];
        if (c == kMagenta) continue;
        int dr = int(c >> 16) - 0xFF, dg = int(c >> 8 & 0xFF), db = int(c & 0xFF) - 0xFF;
        // Squared distances avoid a root. 0xFF50FF is exactly 80 from the key and fails, 0xFF51FF
        // passes. A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_GT(dr * dr + dg * dg + db * db, 80 * 80) << std::hex << c;
    }
}

TEST(SkinArt, BackgroundAndBorderShowThePanelColour) {
    for (const Skin& skin : kSkins) {
        Bmp8 bkgrd = Load(u"IDB_BKGRD" + skin.suffix);
        for (int y = 0; y < FACE_HEIGHT; ++y) {
            for (int x = 0; x < FACE_WIDTH; ++x) {
                ASSERT_NE(bkgrd.at(x, y), kMagenta);
                // The right and bottom edges are exclusive, as in any RECT.
                bool window = x >= LCD_AREA.left && x < LCD_AREA.right && y >= LCD_AREA.top &&
                              y < LCD_AREA.bottom;
                if (window) {
                    ASSERT_EQ(bkgrd.at(x, y), skin.panel) << x << "," << y;
                }
            }
        }
        ExpectVisibleColoursFarFromKey(bkgrd);

        Bmp8 border = Load(u"IDB_BORDER" + skin.suffix);
        for (int y = 0; y < 117; ++y) {
            for (int x = 0; x < 190; ++x) {
                bool corner = (x == 0 || x == 189) && (y == 0 || y == 116);
                // Checks both ways: the four corner pixels must be the key and no other pixel may
                // be.
                ASSERT_EQ(border.at(x, y) == kMagenta, corner) << x << "," << y;
                // Its inside covers the LCD windows.
                int sx = BORDER_PIECE.at.x + x, sy = BORDER_PIECE.at.y + y;
                bool inside = sx >= LCD_AREA.left && sx < LCD_AREA.right && sy >= LCD_AREA.top &&
                              sy < LCD_AREA.bottom;
                if (inside) {
                    ASSERT_EQ(border.at(x, y), skin.panel) << x << "," << y;
                }
            }
        }
        ExpectVisibleColoursFarFromKey(border);
    }
}

// The largest difference between two colours in any one channel.
int ChannelDistance(std::uint32_t a, std::uint32_t b) {
    // The channels are compared one by one: 0x102030 and 0x10262F differ by 6 in green and 1 in
    // blue, which gives 6.
    return std::max({std::abs(int(a >> 16) - int(b >> 16)),
                     std::abs(int(a >> 8 & 0xFF) - int(b >> 8 & 0xFF)),
                     std::abs(int(a & 0xFF) - int(b & 0xFF))});
}

TEST(SkinArt, CornerPiecesAreTheFrameWithTheWheelCutOut) {
    struct Piece {
        const FaceButton& button;
        // `right` and `bottom` are exclusive, so the corner is a point on the edge between pixels.
        // Distances to it are therefore taken from pixel centres, hence the 0.5 below, and come
        // out alike for all four pieces.
        int cornerX, cornerY;  // its outer corner on the screen
    };
    const Piece pieces[] = {
        {BACK_BUTTON, BACK_BUTTON.area.left, BACK_BUTTON.area.top},
        {FORWARD_BUTTON, FORWARD_BUTTON.area.right, FORWARD_BUTTON.area.top},
        {MENU_BUTTON, MENU_BUTTON.area.left, MENU_BUTTON.area.bottom},
        {PLAY_PAUSE_BUTTON, PLAY_PAUSE_BUTTON.area.right, PLAY_PAUSE_BUTTON.area.bottom}};
    for (const Skin& skin : kSkins) {
        Bmp8 bkgrd = Load(u"IDB_BKGRD" + skin.suffix);
        for (const Piece& piece : pieces) {
            const std::u16string name = piece.button.picture;
            SCOPED_TRACE(std::string(name.begin(), name.end()));
            Bmp8 up = Load(name + skin.suffix);
            Bmp8 down = Load(piece.button.pressed + skin.suffix);
            ExpectVisibleColoursFarFromKey(up);
            ExpectVisibleColoursFarFromKey(down);
            int hitDiffs = 0, farDiffs = 0, matching = 0, opaque = 0;
            for (int y = 0; y < 55; ++y) {
                for (int x = 0; x < 95; ++x) {
                    int sx = piece.button.at.x + x, sy = piece.button.at.y + y;
                    // Screen distance from the wheel's centre. Below 86 the pixel has to be the
                    // key; further out this test leaves the exact edge of the cut open.
                    double wheel = std::hypot(sx - WHEEL_CENTRE.x, sy - WHEEL_CENTRE.y);
                    double corner = std::hypot(sx + 0.5 - piece.cornerX, sy + 0.5 - piece.cornerY);
                    bool key = up.at(x, y) == kMagenta;
                    // The same shape pressed or not; the wheel shows through, the corner holds.
                    ASSERT_EQ(down.at(x, y) == kMagenta, key) << x << "," << y;
                    if (wheel < 86) {
                        ASSERT_TRUE(key) << x << "," << y;
                    }
                    // The first 14 pixels from the corner are left out, so a rounded corner may be
                    // see-through there.
                    if (corner > 14 && corner < 40) {
                        ASSERT_FALSE(key) << x << "," << y;
                    }
                    // A see-through pixel has no colour of its own to compare, so the counts below
                    // cover visible pixels only.
                    if (key) continue;
                    ++opaque;
                    if (ChannelDistance(up.at(x, y), bkgrd.at(sx, sy)) <= 12) ++matching;
                    // Each picture has its own palette: alike is within a few steps.
                    if (ChannelDistance(up.at(x, y), down.at(x, y)) <= 12) continue;
                    // Distance along each axis, so both areas below are squares at the corner, not
                    // circles.
                    double dx = std::abs(sx + 0.5 - piece.cornerX);
                    double dy = std::abs(sy + 0.5 - piece.cornerY);
                    // The key is the frame within 46 pixels of the corner; the hit area 36.
                    if (dx >= 48 || dy >= 48) ++farDiffs;
                    // A changed pixel between the two limits counts for neither: one at dx 40, dy
                    // 10 is allowed but does not help to reach the 100 wanted below.
                    if (dx < 36 && dy < 36) ++hitDiffs;
                }
            }
            // At rest the piece repeats the background it lies on.
            EXPECT_GT(matching, opaque * 97 / 100);
            // Pressed, only the button's key changes, and its hit area most.
            EXPECT_EQ(farDiffs, 0);
            // Out of at most 36 x 36 = 1296 pixels. A pressed picture that is the same as the
            // resting one would count 0.
            EXPECT_GT(hitDiffs, 100);
        }
    }
}

TEST(SkinArt, ThumbIsARoundDisc) {
    for (const Skin& skin : kSkins) {
        Bmp8 thumb = Load(u"IDB_THUMB" + skin.suffix);
        ExpectVisibleColoursFarFromKey(thumb);
        for (int y = 0; y < 42; ++y) {
            for (int x = 0; x < 42; ++x) {
                // Measured from the middle of the 42-pixel square to the pixel's centre. Pixel (0,
                // 0) is about 29 away and must be the key; pixel (0, 21) is about 20.5 away, in
                // the band from 19.5 to 21.2 where the edge may fall either way.
                double r = std::hypot(x + 0.5 - 21.0, y + 0.5 - 21.0);
                bool key = thumb.at(x, y) == kMagenta;
                if (r < 19.5) {
                    ASSERT_FALSE(key) << x << "," << y;
                }
                if (r > 21.2) {
                    ASSERT_TRUE(key) << x << "," << y;
                }
            }
        }
    }
}

// Draws the picture as text, one line per row: `#` for black, `.` for white and `?` for any other
// colour, so that a failed comparison can be read as a picture.
std::string Shape(const Bmp8& bmp) {
    std::string rows;
    for (int y = 0; y < bmp.height; ++y) {
        for (int x = 0; x < bmp.width; ++x) {
            std::uint32_t c = bmp.at(x, y);
            rows += c == 0 ? '#' : c == kWhite ? '.' : '?';
        }
        rows += '\n';
    }
    return rows;
}

TEST(SkinArt, SmallIconsAreBlackOnWhite) {
    // The status bar fills the battery's gauge at x 3..17, y 2..7 of the icon.
    EXPECT_EQ(Shape(Load(u"IDB_BATTERY")),
              ".###################\n"
              ".#.................#\n"
              ".#.................#\n"
              "##.................#\n"
              "##.................#\n"
              "##.................#\n"
              "##.................#\n"
              ".#.................#\n"
              ".#.................#\n"
              ".###################\n");
    // Eight bars two pixels wide, one apart, rising from 2 to 9 pixels.
    Bmp8 ramp = Load(u"IDB_VOLDOWN");
    for (int bar = 0; bar < 8; ++bar) {
        // Eight bars of two pixels with a gap after each would take 24 columns; the picture has
        // 23, so the last bar has no gap and the second condition stops there.
        for (int dx = 0; dx < 3 && bar * 3 + dx < 23; ++dx) {
            for (int y = 0; y < 9; ++y) {
                // Bars stand on the bottom row: bar 0 is black in rows 7 and 8, bar 7 in all nine.
                bool black = dx < 2 && y >= 9 - (2 + bar);
                EXPECT_EQ(ramp.at(bar * 3 + dx, y) == 0, black) << bar << "," << dx << "," << y;
            }
        }
    }
    EXPECT_EQ(Shape(Load(u"IDB_PAUSE")),
              ".........\n.###.###.\n.###.###.\n.###.###.\n.###.###.\n"
              ".###.###.\n.###.###.\n.###.###.\n.........\n");
    for (const char16_t* name :
         {u"IDB_PLAY", u"IDB_SHUFFLE", u"IDB_RPTONE", u"IDB_RPTALL", u"IDB_SKIP"}) {
        std::string shape = Shape(Load(name));
        // These shapes are not fixed pixel by pixel: they must be pure black and white, and not
        // blank.
        EXPECT_EQ(shape.find('?'), std::string::npos) << shape;
        EXPECT_NE(shape.find('#'), std::string::npos) << shape;
    }
    // Repeat-one is the repeat-all loop with a stroke inside it.
    std::string one = Shape(Load(u"IDB_RPTONE"));
    std::string all = Shape(Load(u"IDB_RPTALL"));
    // Both pictures are 11 by 7, so the same index is the same pixel in both strings.
    for (std::size_t i = 0; i < all.size(); ++i) {
        if (all[i] == '#') {
            EXPECT_EQ(one[i], '#') << i;
        }
    }
    // With the loop above and no `?` in either picture, a difference can only be extra black
    // pixels in the repeat-one icon.
    EXPECT_NE(one, all);
}

}  // namespace
}  // namespace gyrola
