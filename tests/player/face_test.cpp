// The player face: both skins composed at their places, the thumb save area, a skin switch,
// and a face with a bitmap that cannot be loaded.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "face_reference.h"
#include "gdi/gdi_state.h"
#include "host/png_writer.h"
#include "player_device.h"
#include "skin/face.h"
#include "skin/layout.h"
#include "skin/skin.h"
#include "skin/wheel.h"

namespace gyrola::test {
namespace {

// Drives a headless player through skin changes, thumb moves and repaints, and compares its screen
// pixel by pixel with pictures built from the reference faces and the bitmap resources. SwitchSkin
// changes the shared g_app state and lets the window repaint before a test looks at the result.
// The visible LCD windows are left out of the screen comparisons, or hidden first, because they
// cover part of the face. The bitmap sizes are checked straight from the resources, without a
// player.
std::uint32_t ToRgb(COLORREF color) {
    // COLORREF keeps red in its low byte while the images compared here keep it in bits 16 to 23,
    // so 0xC6E7DE becomes 0xDEE7C6.
    return (static_cast<std::uint32_t>(GetRValue(color)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(color)) << 8) | GetBValue(color);
}

// Switches the skin as the skins menu does: reload it, then repaint the whole face.
void SwitchSkin(PlayerDevice& player, int skin) {
    g_app.skin = static_cast<SkinId>(skin);
    LoadSkin(g_app.hInst);
    // This only marks the window as needing paint. The drawing happens in Pump, so a comparison
    // made before it could still see the old face.
    InvalidateRect(g_app.hwndMain, nullptr, TRUE);
    player.Pump();
}

TEST(FaceTest, ArtHasTheSizesOfTheLayout) {
    struct Art {
        std::u16string name;
        int width, height;
    };
    constexpr int kButtonWidth = 95;  // every corner button's picture, at rest and pressed
    constexpr int kButtonHeight = 55;
    // Three fixed pieces and two pictures for each of four buttons give 11 entries, and each is
    // looked up under its Classic name and its Plastic name with a "P" added.
    std::vector<Art> art = {{BACKGROUND_PIECE.name, FACE_WIDTH, FACE_HEIGHT},
                            {BORDER_PIECE.name, 190, 117},
                            {THUMB_PICTURE, THUMB_SIZE, THUMB_SIZE}};
    for (const FaceButton& button : {MENU_BUTTON, BACK_BUTTON, PLAY_PAUSE_BUTTON, FORWARD_BUTTON}) {
        for (LPCWSTR picture : {button.picture, button.pressed})
            art.push_back({picture, kButtonWidth, kButtonHeight});
    }
    for (const Art& piece : art) {
        for (std::u16string suffix : {u"", u"P"}) {
            std::optional<device::Image> image = FindBitmap(PlayerResources(), piece.name + suffix);
            // ASSERT rather than EXPECT, because the next lines dereference the image.
            ASSERT_TRUE(image) << std::string(piece.name.begin(), piece.name.end())
                               << std::string(suffix.begin(), suffix.end());
            EXPECT_EQ(image->width, piece.width);
            EXPECT_EQ(image->height, piece.height);
        }
    }
}

TEST(FaceTest, EachSkinShowsItsPiecesAtTheirPlaces) {
    PlayerDevice player;
    ASSERT_TRUE(player.Start());
    struct Case {
        int skin;
        bool plastic;
        COLORREF color;
    };
    // Any value but Plastic selects the Classic skin.
    const Case cases[] = {
        {SKIN_PLASTIC, true, 0x91FDFE},
        {SKIN_CLASSIC, false, 0xDEE7C6},
        {7, false, 0xDEE7C6},
    };
    // One player runs through all three cases, so each load after the first also has to replace
    // the art and colour left by the case before it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skin);
        SwitchSkin(player, c.skin);
        EXPECT_EQ(g_app.skinColor, c.color);
        EXPECT_NE(g_app.skinBrush, nullptr);
        EXPECT_EQ(g_app.thumbX, THUMB_START.x);
        EXPECT_EQ(g_app.thumbY, THUMB_START.y);
        device::Image face = ReferenceFace(c.plastic, THUMB_START);
        // CompareFace returns an empty string for a match; otherwise the failure message gives the
        // number of wrong pixels and the first of them.
        EXPECT_EQ(CompareFace(player.device().screen, face, LcdWindowRects()), "");
    }
}

TEST(FaceTest, LayoutRectanglesAreTheSameForBothSkins) {
    PlayerDevice player;
    ASSERT_TRUE(player.Start());
    for (int skin : {SKIN_CLASSIC, SKIN_PLASTIC}) {
        SwitchSkin(player, skin);
        const RECT expected[] = {BACK_BUTTON.area,       FORWARD_BUTTON.area, MENU_BUTTON.area,
                                 PLAY_PAUSE_BUTTON.area, CENTER_AREA,         WHEEL_AREA};
        // Matched with `expected` by index, so both arrays must keep the same order.
        const RECT* actual[] = {&g_app.rcBack,      &g_app.rcForward, &g_app.rcMenu,
                                &g_app.rcPlayPause, &g_app.rcCenter,  &g_app.rcWheel};
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(actual[i]->left, expected[i].left);
            EXPECT_EQ(actual[i]->top, expected[i].top);
            EXPECT_EQ(actual[i]->right, expected[i].right);
            EXPECT_EQ(actual[i]->bottom, expected[i].bottom);
        }
    }
}

TEST(FaceTest, ABitmapThatCannotLoadLeavesOnlyItsPieceOut) {
    std::vector<device::Resource> resources;
    for (const device::Resource& resource : PlayerResources()) {
        // Both names have to go, since the Plastic skin loads the one ending in P.
        if (resource.name != u"IDB_THUMB" && resource.name != u"IDB_THUMBP") {
            resources.push_back(resource);
        }
    }
    PlayerDevice player({}, resources);
    ASSERT_TRUE(player.Start());
    for (int skin : {SKIN_CLASSIC, SKIN_PLASTIC}) {
        SCOPED_TRACE(skin);
        SwitchSkin(player, skin);
        EXPECT_EQ(g_app.bmpThumb, nullptr);
        EXPECT_NE(g_app.bmpBorder, nullptr);
        // Without its thumb, and with the LCD windows hidden, the face is the bare face that
        // the other tests check the screen against.
        for (int id : {IDC_LIST, IDC_STATUS, IDC_SCROLL, IDC_TRACK, IDC_PLAY, IDC_ABOUT}) {
            ShowWindow(GetDlgItem(g_app.hwndMain, id), SW_HIDE);
        }
        // The windows hidden above leave their area to be drawn again, so the face is repainted
        // before the whole screen is compared with no rectangles excluded.
        RepaintFace();
        player.Pump();
        EXPECT_TRUE(MatchesReference(device::VisibleImage(player.device().screen),
                                     BareFaceName(skin == SKIN_PLASTIC)));
    }
}

TEST(FaceTest, RepaintIsStableAndTheSaveAreaHoldsTheFaceUnderTheThumb) {
    PlayerDevice player;
    ASSERT_TRUE(player.Start());
    RepaintFace();
    // A copy, since the second repaint draws into the same screen.
    std::vector<std::uint32_t> once = player.device().screen.pixels;
    RepaintFace();
    EXPECT_EQ(player.device().screen.pixels, once);

    // Without a thumb position the reference holds the pixels that lie under the thumb, which is
    // what the save area must contain.
    device::Image bare = ReferenceFace(g_app.skin == SKIN_PLASTIC, std::nullopt);
    int differing = 0;
    for (int y = 0; y < THUMB_SIZE; ++y) {
        for (int x = 0; x < THUMB_SIZE; ++x) {
            std::uint32_t want = bare.pixels[static_cast<size_t>(THUMB_START.y + y) * bare.width +
                                             THUMB_START.x + x];
            if (ToRgb(GetPixel(g_app.hdcThumbSave, x, y)) != want) ++differing;
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST(FaceTest, SkinSwitchKeepsTheThumbAndLeavesNoTraceOfTheOldSkin) {
    PlayerDevice player;
    ASSERT_TRUE(player.Start());
    SwitchSkin(player, SKIN_CLASSIC);
    // Moves the thumb off its start, so that the switch below has a position to keep.
    g_app.thumbAngle = MoveThumb(g_app.hwndMain, 0, 0, 90);

    // Counted with a complete Classic set loaded. An equal count after the switch means that no
    // GDI object of the old set was left alive.
    std::size_t live = device::Gdi().objects.LiveCount();
    SwitchSkin(player, SKIN_PLASTIC);
    EXPECT_EQ(device::Gdi().objects.LiveCount(), live);  // the old set went, the new one came
    EXPECT_EQ(g_app.thumbAngle, 90);
    // The thumb corner circles (99, 199) at 58 pixels: 90 degrees puts it straight below, at y
    // 257, and 180 degrees puts it to the left, at x 41.
    device::Image face = ReferenceFace(true, POINT{99, 257});
    EXPECT_EQ(CompareFace(player.device().screen, face, LcdWindowRects()), "");

    // Moving the thumb again uncovers the face at its old place, where pixels saved from the
    // Classic skin would show up as differences.
    g_app.thumbAngle = MoveThumb(g_app.hwndMain, 0, 0, 180);
    face = ReferenceFace(true, POINT{41, 199});
    EXPECT_EQ(CompareFace(player.device().screen, face, LcdWindowRects()), "");
}

}  // namespace
}  // namespace gyrola::test
