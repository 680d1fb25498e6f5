/*
 * Keeps the small icons as rows of text and converts one at a time into a two-colour palette
 * picture. The rows run from top to bottom, the order in which IndexedImage::pixel reads its
 * indices, so converting is a plain walk over the characters.
 */
#include "icons.h"

namespace gyrola::skin_art {

// The table is built on the first call and lives until the program ends, so callers may keep
// references to it. Its string views point at literals, which last as long.
const std::vector<SmallIcon>& SmallIcons() {
    // The battery's inside leaves one pixel around the gauge that the status bar fills in.
    static const std::vector<SmallIcon> icons{
        {"IDB_BATTERY",
         "icons/battery.bmp",
         {".###################", ".#.................#", ".#.................#",
          "##.................#", "##.................#", "##.................#",
          "##.................#", ".#.................#", ".#.................#",
          ".###################"}},
        {"IDB_VOLDOWN",
         "icons/voldown.bmp",
         {".....................##", "..................##.##", "...............##.##.##",
          "............##.##.##.##", ".........##.##.##.##.##", "......##.##.##.##.##.##",
          "...##.##.##.##.##.##.##", "##.##.##.##.##.##.##.##", "##.##.##.##.##.##.##.##"}},
        {"IDB_PAUSE",
         "icons/pause.bmp",
         {".........", ".###.###.", ".###.###.", ".###.###.", ".###.###.", ".###.###.", ".###.###.",
          ".###.###.", "........."}},
        {"IDB_PLAY",
         "icons/play.bmp",
         {"..#......", "..##.....", "..###....", "..####...", "..#####..", "..####...", "..###....",
          "..##.....", "..#......"}},
        {"IDB_SHUFFLE",
         "icons/shuffle.bmp",
         {".........#.", "###...#####", "...#.#...#.", "....#......", "...#.#...#.", "###...#####",
          ".........#."}},
        {"IDB_RPTONE",
         "icons/rptone.bmp",
         {"...........", ".#########.", "#....##...#", "#.....#...#", "#...#.#...#", ".#.#######.",
          "....#......"}},
        {"IDB_RPTALL",
         "icons/rptall.bmp",
         {"...........", ".#########.", "#.........#", "#.........#", "#...#.....#", ".#.#######.",
          "....#......"}},
        {"IDB_SKIP",
         "icons/skip.bmp",
         {"......................", "...#..............#...", "..##..............##..",
          ".###..............###.", "######################", ".###..............###.",
          "..##..............##..", "...#..............#...", "......................"}},
    };
    return icons;
}

IndexedImage SmallIconImage(const SmallIcon& icon) {
    IndexedImage image;
    image.height = static_cast<int>(icon.rows.size());
    // The first row sets the width, so an icon needs at least one row and all its rows must be
    // equally long; a shorter one would shift every pixel after it. The shuffle icon, 7 rows of
    // 11, yields 77 indices.
    image.width = static_cast<int>(icon.rows.front().size());
    image.palette[0] = 0x000000;
    image.palette[1] = 0xFFFFFF;
    for (std::string_view row : icon.rows) {
        // Index 0 is black and 1 is white; any character other than '#' counts as white.
        for (char c : row) image.index.push_back(c == '#' ? 0 : 1);
    }
    return image;
}

}  // namespace gyrola::skin_art
