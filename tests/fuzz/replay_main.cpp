// Runs every file in the folders (or the files) named on the command line once through the
// fuzz target it is linked with, so that the seed corpus and every crash that fuzzing found
// stay harmless in the ordinary build. A folder that does not exist holds nothing; a run that
// replays nothing at all fails, since its folders are then surely wrong.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

// The files to replay under `path`, in name order; hidden files are skipped.
std::vector<fs::path> Inputs(const fs::path& path) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) return {path};
    if (!fs::is_directory(path, ec)) return {};
    for (const auto& entry : fs::directory_iterator(path)) {
        if (entry.is_regular_file() && !entry.path().filename().string().starts_with(".")) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

int main(int argc, char** argv) {
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        for (const fs::path& file : Inputs(argv[i])) {
            // Exactly its size, so that reading past the end is caught.
            std::vector<std::uint8_t> input(fs::file_size(file));
            std::ifstream in(file, std::ios::binary);
            in.read(reinterpret_cast<char*>(input.data()),
                    static_cast<std::streamsize>(input.size()));
            if (!in) {
                std::fprintf(stderr, "cannot read %s\n", file.c_str());
                return 1;
            }
            std::printf("%s\n", file.c_str());
            std::fflush(stdout);
            LLVMFuzzerTestOneInput(input.data(), input.size());
            ++replayed;
        }
    }
    std::printf("replayed %d inputs\n", replayed);
    return replayed > 0 ? 0 : 1;
}
