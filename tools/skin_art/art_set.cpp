/*
 * Renders the pictures of both skins and the icons, and pairs each with its resource name and
 * path. A picture starts as a Scene, a function from a point to a colour and opacity, which Render
 * samples into a Picture and Quantize reduces to an IndexedImage. BuildArt gathers the results in
 * a fixed order, and the list and the lookup work from that vector.
 */
#include "art_set.h"

#include <stdexcept>

#include "app_icon.h"
#include "face.h"
#include "icons.h"
#include "quantize.h"
#include "thumb.h"

namespace gyrola::skin_art {

namespace {

constexpr std::uint32_t kMagenta = 0xFF00FF;
constexpr int kSupersample = 4;

struct Skin {
    const Look& look;
    std::string suffix;     // appended to every resource name
    std::string directory;  // where its files go under res/
};

struct PieceNames {
    const char* name;
    const char* file;
};

// Row i names the button kCorners[i], so both arrays must keep the same order. A corner added
// without a row here would leave null names.
constexpr PieceNames kPieceNames[kCornerCount] = {{"IDB_BACK", "back"},
                                                  {"IDB_FORWARD", "forward"},
                                                  {"IDB_MENU", "menu"},
                                                  {"IDB_PLAYPAUSE", "playpause"}};

void AddFace(const Skin& skin, std::vector<ArtFile>& art) {
    const Look& look = skin.look;
    // The skin's suffix goes on last, after any "DN": the pressed back button of the plastic skin
    // is IDB_BACKDNP, stored as plastic/back_dn.bmp.
    auto add = [&](const std::string& name, const std::string& file, IndexedImage image) {
        art.push_back(
            {"bitmap", name + skin.suffix, skin.directory + "/" + file + ".bmp", std::move(image)});
    };

    // kCornerCount stands for "no button pressed", since no corner has that index.
    Scene face = [&look](Vec p) { return Sample{FaceColor(look, p, kCornerCount), 1.0}; };
    Picture background = Render(face, 240, 320, {0, 0}, 1.0, kSupersample, 0.0);
    add("IDB_BKGRD", "bkgrd", Quantize(background, {.exact = {look.panel}}));

    for (bool pressed : {false, true}) {
        for (int i = 0; i < kCornerCount; ++i) {
            const CornerButton& button = kCorners[i];
            int shown = pressed ? i : kCornerCount;
            // Only the frame is opaque; its antialiased edge already holds what lies beneath.
            Scene piece = [&look, shown](Vec p) {
                return Sample{FaceColor(look, p, shown), FrameShare(p)};
            };
            // The origin is the button's place on the face, so the scene still works in face
            // coordinates and the piece lines up with the background.
            Picture picture =
                Render(piece, kPieceWidth, kPieceHeight, {double(button.left), double(button.top)},
                       1.0, kSupersample, 0.01);
            add(std::string(kPieceNames[i].name) + (pressed ? "DN" : ""),
                std::string(kPieceNames[i].file) + (pressed ? "_dn" : ""),
                Quantize(picture, {.key = kMagenta}));
        }
    }

    const double half = kThumbSize / 2.0;
    // Moves the origin from the picture's corner to the middle of the thumb.
    Scene thumb = [&look, half](Vec p) { return ThumbSample(look, p - Vec{half, half}); };
    Picture disc = Render(thumb, kThumbSize, kThumbSize, {0, 0}, 1.0, kSupersample, 0.3);
    add("IDB_THUMB", "thumb", Quantize(disc, {.key = kMagenta}));

    // The LCD border is the face around the LCD window; its four corner pixels let the
    // plate show through and so round it.
    Picture border = Render(face, 190, 117, {25, 4}, 1.0, kSupersample, 0.0);
    // The key mask is stored row by row, 190 to a row: the last corner is 116 * 190 + 189 = 22229,
    // the final pixel of 22230. The numbers must follow the size passed to Render above.
    for (int y : {0, 116}) {
        for (int x : {0, 189}) border.key[y * 190 + x] = 1;
    }
    add("IDB_BORDER", "border", Quantize(border, {.key = kMagenta, .exact = {look.panel}}));
}

IndexedImage AppIcon() {
    // The picture is drawn at the icon's own 32-pixel size, so one picture pixel is one unit.
    Scene icon = [](Vec p) { return AppIconSample(p, 1.0); };
    Picture picture = Render(icon, kAppIconSize, kAppIconSize, {0, 0}, 1.0, 8, 0.0);
    return Quantize(picture, {});
}

}  // namespace

std::vector<ArtFile> BuildArt() {
    std::vector<ArtFile> art;
    AddFace({ClassicLook(), "", "classic"}, art);
    AddFace({PlasticLook(), "P", "plastic"}, art);
    for (const SmallIcon& icon : SmallIcons()) {
        art.push_back(
            {"bitmap", std::string(icon.name), std::string(icon.file), SmallIconImage(icon)});
    }
    art.push_back({"icon", "101", "app_icon.bmp", AppIcon()});
    return art;
}

// Fields are joined by single spaces without quoting, as in "bitmap IDB_BACKDNP
// plastic/back_dn.bmp".
std::string ResourceList(const std::vector<ArtFile>& art) {
    std::string list =
        "# The resources compiled into the program, written by tools/skin_art.\n"
        "# One per line: kind (bitmap or icon), name or number, file under res/.\n";
    for (const ArtFile& a : art) list += a.kind + " " + a.name + " " + a.file + "\n";
    return list;
}

// The first match wins. The reference points into `art`, so it lasts only while that vector is
// alive and unchanged.
const IndexedImage& FindArt(const std::vector<ArtFile>& art, const std::string& name) {
    for (const ArtFile& a : art) {
        if (a.name == name) return a.image;
    }
    throw std::out_of_range("no resource " + name);
}

}  // namespace gyrola::skin_art
