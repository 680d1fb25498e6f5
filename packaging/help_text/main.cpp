// The program's --help and --version text, printed by a program of the build machine built
// from the player's own command-line code, for help2man: the manual page is made without
// running the player, which a cross build cannot.
#include <cstdio>
#include <string_view>
#include <vector>

#include "host/options.h"

int main(int argc, char** argv) {
    using gyrola::device::CommandLine;
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    switch (gyrola::device::ParseCommandLine(args).action) {
        case CommandLine::Action::Help:
            std::fputs(gyrola::device::Usage().c_str(), stdout);
            return 0;
        case CommandLine::Action::Version:
            std::printf("%s\n", gyrola::device::VersionLine().c_str());
            return 0;
        default:
            std::fputs("usage: gyrola_help_text --help | --version\n", stderr);
            return 2;
    }
}
