// Every resource picture of the program, rendered and reduced to its palette, with the
// names and file names under which it is stored.
#pragma once

#include <string>
#include <vector>

#include "picture.h"

namespace gyrola::skin_art {

struct ArtFile {
    std::string kind;  // "bitmap" or "icon"
    std::string name;  // the resource's name, or the number of a numbered resource
    std::string file;  // its path under res/
    IndexedImage image;
};

/// The eleven face bitmaps of each skin, the eight small icons and the program's icon.
std::vector<ArtFile> BuildArt();

/// The list that names the resources: one "kind name file" line each.
std::string ResourceList(const std::vector<ArtFile>& art);

/// The picture of the resource called `name`; throws std::out_of_range when there is none.
const IndexedImage& FindArt(const std::vector<ArtFile>& art, const std::string& name);

}  // namespace gyrola::skin_art
