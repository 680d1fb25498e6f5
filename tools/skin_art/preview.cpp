/*
 * Puts the finished bitmaps together the way the player shows them and saves the results as PNG
 * files for viewing. WritePreviews handles both skins and then the icons; the helpers compose
 * small canvases, tile them into sheets and enlarge some for a closer look. A failed write makes
 * the result false, yet the remaining pictures are still attempted. The directory must already
 * exist, since nothing here creates it.
 */
#include "preview.h"

#include <cmath>
#include <string>

#include "png_writer.h"

namespace gyrola::skin_art {

namespace {

// The key colour Draw leaves out unless the caller names another.
constexpr std::uint32_t kMagenta = 0xFF00FF;

// Draws the picture at (x, y), leaving out the pixels of the key colour.
void Draw(RgbImage& target, const IndexedImage& image, int x, int y, std::uint32_t key = kMagenta) {
    for (int j = 0; j < image.height; ++j) {
        for (int i = 0; i < image.width; ++i) {
            std::uint32_t c = image.pixel(i, j);
            int tx = x + i;
            int ty = y + j;
            // Pixels outside the target are dropped, so a picture may overlap its edge.
            if (c == key || tx < 0 || ty < 0 || tx >= target.width || ty >= target.height) continue;
            target.at(tx, ty) = c;
        }
    }
}

// Unlike Draw, this copies without clipping or a key: the source must fit inside the target at (x,
// y).
void Paste(RgbImage& target, const RgbImage& source, int x, int y) {
    for (int j = 0; j < source.height; ++j) {
        for (int i = 0; i < source.width; ++i) target.at(x + i, y + j) = source.at(i, j);
    }
}

RgbImage Enlarge(const RgbImage& source, int factor) {
    RgbImage out(source.width * factor, source.height * factor);
    for (int y = 0; y < out.height; ++y) {
        // Integer division repeats each source pixel as a factor x factor block, which keeps hard
        // edges.
        for (int x = 0; x < out.width; ++x) out.at(x, y) = source.at(x / factor, y / factor);
    }
    return out;
}

// The thumb's corner for an angle, as the player places it.
void ThumbCorner(int angle, int& x, int& y) {
    const double k = 0.017453292519943295;
    // The angle is in degrees and turns clockwise on screen, as y grows downwards; sin(90 - angle)
    // stands for the cosine. Angle 0 gives (157, 199) and 90 gives (99, 257). The cast drops the
    // fraction towards zero, so 135 turns -41.01 into -41 and x into 58.
    x = 99 + static_cast<int>(58.0 * std::sin((90 - angle) * k));
    y = 199 + static_cast<int>(58.0 * std::sin(angle * k));
}

// The face as the player composes it, with a pressed piece drawn over it when asked.
RgbImage Compose(const std::vector<ArtFile>& art, const std::string& s, int angle,
                 const char* pressed) {
    RgbImage face(240, 320);
    // This key is above every 24-bit colour, so no pixel of the background is left out.
    Draw(face, FindArt(art, "IDB_BKGRD" + s), 0, 0, 0x1000000);
    Draw(face, FindArt(art, "IDB_BACK" + s), 25, 125);
    Draw(face, FindArt(art, "IDB_MENU" + s), 25, 260);
    Draw(face, FindArt(art, "IDB_PLAYPAUSE" + s), 120, 260);
    Draw(face, FindArt(art, "IDB_FORWARD" + s), 120, 125);
    int tx = 0;
    int ty = 0;
    ThumbCorner(angle, tx, ty);
    // Later pictures cover earlier ones, so the thumb has to follow the background.
    Draw(face, FindArt(art, "IDB_THUMB" + s), tx, ty);
    Draw(face, FindArt(art, "IDB_BORDER" + s), 25, 4);
    if (pressed) {
        std::string name = std::string(pressed) + s;
        // Testing only the start of the name works with either skin's suffix. The positions repeat
        // left and top of kCorners and must change with them.
        int x = name.starts_with("IDB_BACK") || name.starts_with("IDB_MENU") ? 25 : 120;
        int y = name.starts_with("IDB_BACK") || name.starts_with("IDB_FORWARD") ? 125 : 260;
        Draw(face, FindArt(art, name), x, y);
    }
    return face;
}

bool WriteSkin(const std::vector<ArtFile>& art, const std::string& s, const std::string& label,
               const std::filesystem::path& dir) {
    RgbImage face = Compose(art, s, 0, nullptr);
    bool ok = WritePng(face, dir / ("face_" + label + ".png"));
    // The write comes before "&& ok", so an earlier failure does not skip it.
    ok = WritePng(Enlarge(face, 3), dir / ("face_" + label + "_x3.png")) && ok;

    const int angles[] = {30, 90, 135, 180, 240, 300};
    RgbImage turns(240 * 3, 320 * 2);
    for (int i = 0; i < 6; ++i) {
        // Three columns by two rows: i = 4 lands at (240, 320).
        Paste(turns, Compose(art, s, angles[i], nullptr), 240 * (i % 3), 320 * (i / 3));
    }
    ok = WritePng(turns, dir / ("thumb_" + label + ".png")) && ok;

    const char* pieces[] = {"IDB_BACKDN", "IDB_FORWARDDN", "IDB_MENUDN", "IDB_PLAYPAUSEDN"};
    RgbImage pressed(240 * 2, 320 * 2);
    for (int i = 0; i < 4; ++i) {
        Paste(pressed, Compose(art, s, 0, pieces[i]), 240 * (i % 2), 320 * (i / 2));
    }
    ok = WritePng(pressed, dir / ("pressed_" + label + ".png")) && ok;

    // The wheel and its corners, close up: at rest above, each corner pressed below.
    RgbImage wheel(190 * 2, 190);
    RgbImage rest = Compose(art, s, 0, nullptr);
    RgbImage down = Compose(art, s, 0, nullptr);
    // Compose presses one piece at a time, so the all-pressed wheel is gathered from four faces, a
    // 95x95 quarter from each. The order of pieces matters: bit 0 of i picks the right side and
    // bit 1 the lower half, so IDB_MENUDN at 2 supplies the lower left.
    for (int i = 0; i < 4; ++i) {
        RgbImage one = Compose(art, s, 0, pieces[i]);
        int x0 = (i % 2) ? 120 : 25;
        int y0 = (i / 2) ? 220 : 125;
        for (int y = y0; y < y0 + 95; ++y) {
            for (int x = x0; x < x0 + 95; ++x) down.at(x, y) = one.at(x, y);
        }
    }
    for (int y = 0; y < 190; ++y) {
        for (int x = 0; x < 190; ++x) {
            // The resting wheel fills the left half and the pressed one the right; both are cut
            // from (25, 125).
            wheel.at(x, y) = rest.at(25 + x, 125 + y);
            wheel.at(190 + x, y) = down.at(25 + x, 125 + y);
        }
    }
    return WritePng(Enlarge(wheel, 3), dir / ("wheel_" + label + "_x3.png")) && ok;
}

bool WriteIcons(const std::vector<ArtFile>& art, const std::filesystem::path& dir) {
    const char* names[] = {"IDB_BATTERY", "IDB_VOLDOWN", "IDB_PAUSE",  "IDB_PLAY",
                           "IDB_SHUFFLE", "IDB_RPTONE",  "IDB_RPTALL", "IDB_SKIP"};
    // Plain white, then the panel colours of the classic and plastic looks, which must be kept
    // equal to Look::panel by hand.
    const std::uint32_t panels[] = {0xFFFFFF, 0xC6E7DE, 0xFEFD91};
    RgbImage sheet(8 * 28, 3 * 14, 0x808080);
    for (int row = 0; row < 3; ++row) {
        for (int i = 0; i < 8; ++i) {
            // Cells of 26x12 at a pitch of 28x14 leave a grey line of one pixel around each.
            RgbImage cell(26, 12, panels[row]);
            // White is the key here, so the panel colour shows through the icon's white pixels.
            Draw(cell, FindArt(art, names[i]), 1, 1, 0xFFFFFF);
            Paste(sheet, cell, i * 28 + 1, row * 14 + 1);
        }
    }
    bool ok = WritePng(Enlarge(sheet, 6), dir / "icons_x6.png");
    RgbImage app(32, 32);
    Draw(app, FindArt(art, "101"), 0, 0, 0x1000000);
    return WritePng(Enlarge(app, 8), dir / "app_icon_x8.png") && ok;
}

}  // namespace

bool WritePreviews(const std::vector<ArtFile>& art, const std::filesystem::path& dir) {
    // The second argument is the suffix of the skin's resource names, while the third only goes
    // into the file names.
    bool ok = WriteSkin(art, "", "classic", dir);
    ok = WriteSkin(art, "P", "plastic", dir) && ok;
    return WriteIcons(art, dir) && ok;
}

}  // namespace gyrola::skin_art
