// The least a folder search that fills sizes and times must do: read the folder and stat every
// entry. The floor that the folder-listing benchmarks are measured against.
#pragma once

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

inline void StatEveryEntry(const std::string& folder) {
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (DIR* dir = fdopendir(fcntl(fd, F_DUPFD_CLOEXEC, 0))) {
        while (const dirent* entry = readdir(dir)) {
            struct stat st {};
            fstatat(fd, entry->d_name, &st, 0);
            benchmark::DoNotOptimize(st.st_size);
        }
        closedir(dir);
    }
    close(fd);
}
