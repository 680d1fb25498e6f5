// The tag reader on a storage file holding any bytes: it answers 0 or 1 and leaves every text
// terminated within its capacity, and the list of artists ended by an empty text within its
// own (a text running into the next is no memory error, so the sanitizers alone would not see
// it).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_device.h"
#include "playback/id3.h"
#include "shell/app_state.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const LPCWSTR path = gyrola::fuzz::WriteInputFile(data, size);
    TrackTags tags{};
    WCHAR artists[ARTISTS_CAPACITY];
    std::fill(artists, artists + ARTISTS_CAPACITY, u'x');
    const int read = ReadId3Tags(path, &tags, artists);
    bool terminated = true;
    for (const WCHAR* text : {tags.title, tags.artist, tags.album, tags.genre}) {
        terminated =
            terminated && std::find(text, text + TEXT_CAPACITY, u'\0') != text + TEXT_CAPACITY;
    }
    const WCHAR* at = artists;
    const WCHAR* const end = artists + ARTISTS_CAPACITY;
    while (at < end && *at) {
        at = std::find(at, end, u'\0');
        if (at != end) ++at;
    }
    terminated = terminated && at < end;
    if ((read != 0 && read != 1) || !terminated) {
        std::fprintf(stderr, "ReadId3Tags returned %d, texts %s\n", read,
                     terminated ? "terminated" : "not terminated");
        std::abort();
    }
    return 0;
}
