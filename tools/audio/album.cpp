/*
 * Cuts a recording into consecutive MP3 tracks, with part lengths that either ignore or match the
 * MPEG frame size. The lengths are worked out from the sample rate; cutting then walks the source
 * once, carrying the start of the next part from track to track. Tracks already in the folder are
 * kept.
 */
#include "tools/audio/album.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "tools/audio/encoder.h"

namespace gyrola::fixtures {

AlbumSpec OddAlbum(int rate) {
    // At 44,100 Hz the parts are 88,217, 66,481 and 110,243 frames long.
    return {{2 * rate + 17, rate * 3 / 2 + 331, rate * 5 / 2 - 7}};
}

AlbumSpec ExactAlbum(int rate) {
    const std::int64_t frame = 1152;
    return {{(2 * rate / frame) * frame, (rate * 3 / 2 / frame) * frame,
             (rate * 5 / 2 / frame) * frame}};
}

std::vector<std::filesystem::path> CutAlbum(const Pcm& source, const AlbumSpec& album,
                                            const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::vector<std::filesystem::path> tracks;
    std::int64_t from = 0;
    for (std::size_t i = 0; i < album.parts.size(); ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%02zu Part.mp3", i + 1);
        const auto track = folder / name;
        tracks.push_back(track);
        const std::int64_t frames = album.parts[i];
        // A track is reused by its name alone, so other lengths or lame options need another
        // folder.
        if (!std::filesystem::exists(track)) {
            Pcm part{source.rate, source.channels, {}};
            const auto begin = source.samples.begin() + from * source.channels;
            part.samples.assign(begin, begin + frames * source.channels);
            // Made under a name of this process's own and renamed: another process never sees
            // half a file.
            const auto partial = folder / (std::string(name) + "." + std::to_string(getpid()));
            EncodeMp3(part, partial, album.lameArgs);
            std::filesystem::rename(partial, track);
        }
        // Moves on past a reused track too, or the later parts would start too early.
        from += frames;
    }
    return tracks;
}

}  // namespace gyrola::fixtures
