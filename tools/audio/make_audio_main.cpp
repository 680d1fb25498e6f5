// Makes audio for the project: `gyrola_make_audio demo DIR` writes the demo library,
// `gyrola_make_audio fixtures DIR` the standard test fixtures, `gyrola_make_audio world DIR`
// the library of names and tags in many scripts.
#include <cstdio>
#include <exception>
#include <string_view>

#include "tools/audio/demo.h"
#include "tools/audio/fixtures.h"
#include "tools/audio/world.h"

int main(int argc, char** argv) {
    const std::string_view what = argc == 3 ? argv[1] : "";
    if (what != "demo" && what != "fixtures" && what != "world") {
        std::fprintf(stderr, "usage: gyrola_make_audio demo|fixtures|world DIR\n");
        return 2;
    }
    try {
        if (what == "demo") {
            gyrola::fixtures::MakeDemoLibrary(argv[2]);
        } else if (what == "world") {
            gyrola::fixtures::MakeWorldLibrary(argv[2]);
        } else {
            for (const auto& [name, path] : gyrola::fixtures::MakeStandardSet(argv[2])) {
                std::printf("%s %s\n", name.c_str(), path.c_str());
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gyrola_make_audio: %s\n", e.what());
        return 1;
    }
    return 0;
}
