// Draws the skin bitmaps and icons of the player and writes them, with the list that names
// them, as the files under res/, together with the desktop icons that an installation puts
// into the hicolor theme. The same program always writes the same pictures.
//
//   gyrola_skin_art OUT_DIR [--preview DIR]

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>

#include "art_set.h"
#include "bmp_writer.h"
#include "desktop_icon.h"
#include "preview.h"

namespace {

namespace fs = std::filesystem;
using namespace gyrola::skin_art;

bool WriteFile(const fs::path& path, const char* data, std::size_t size) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

int Run(const fs::path& out, const fs::path& preview) {
    std::vector<ArtFile> art = BuildArt();
    for (const ArtFile& a : art) {
        std::vector<std::uint8_t> bytes = EncodeBmp(a.image);
        if (!WriteFile(out / a.file, reinterpret_cast<const char*>(bytes.data()), bytes.size())) {
            std::fprintf(stderr, "gyrola_skin_art: cannot write %s\n", (out / a.file).c_str());
            return 1;
        }
    }
    std::string list = ResourceList(art);
    if (!WriteFile(out / "resources.list", list.data(), list.size())) {
        std::fprintf(stderr, "gyrola_skin_art: cannot write the resource list\n");
        return 1;
    }
    for (const DesktopIcon& icon : BuildDesktopIcons()) {
        fs::create_directories((out / icon.file).parent_path());
        if (!WritePng(icon.image, out / icon.file)) {
            std::fprintf(stderr, "gyrola_skin_art: cannot write %s\n", (out / icon.file).c_str());
            return 1;
        }
    }
    if (!preview.empty()) {
        fs::create_directories(preview);
        if (!WritePreviews(art, preview)) {
            std::fprintf(stderr, "gyrola_skin_art: cannot write the previews\n");
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path out;
    fs::path preview;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--preview" && i + 1 < argc) {
            preview = argv[++i];
        } else if (out.empty() && !arg.starts_with("--")) {
            out = arg;
        } else {
            out.clear();
            break;
        }
    }
    if (out.empty()) {
        std::fprintf(stderr, "usage: gyrola_skin_art OUT_DIR [--preview DIR]\n");
        return 2;
    }
    try {
        return Run(out, preview);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gyrola_skin_art: %s\n", e.what());
        return 1;
    }
}
