// Makes audio for the project: `gyrola_make_audio demo DIR` writes the demo library,
// `gyrola_make_audio fixtures DIR` the standard test fixtures.
#include <cstdio>
#include <exception>
#include <string_view>

#include "tools/audio/demo.h"
#include "tools/audio/fixtures.h"

int main(int argc, char** argv) {
    if (argc != 3 ||
        (std::string_view(argv[1]) != "demo" && std::string_view(argv[1]) != "fixtures")) {
        std::fprintf(stderr, "usage: gyrola_make_audio demo|fixtures DIR\n");
        return 2;
    }
    try {
        if (std::string_view(argv[1]) == "demo") {
            gyrola::fixtures::MakeDemoLibrary(argv[2]);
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
