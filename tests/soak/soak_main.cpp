// The soak runner.
//   player_soak [EVENTS] [SEED]        random input (default 10000 events, seed 1)
//   player_soak --day [TRACKS] [HOURS]  a day of playback (default 1000 tracks, 24 hours)
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "soak_day.h"
#include "soak_run.h"

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--day") == 0) {
        return gyrola::soak::RunDay(argc > 2 ? std::atoi(argv[2]) : 1000,
                                    argc > 3 ? std::atoi(argv[3]) : 24);
    }
    const int events = argc > 1 ? std::atoi(argv[1]) : 10000;
    const auto seed = static_cast<std::uint32_t>(argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1);
    if (events <= 0) {
        std::fprintf(stderr, "usage: player_soak [EVENTS] [SEED] | --day [TRACKS] [HOURS]\n");
        return 2;
    }
    return gyrola::soak::RunSoak(events, seed);
}
