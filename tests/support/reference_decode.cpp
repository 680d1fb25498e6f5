/*
 * Runs one outside decoder, picked by file extension, and reads back the WAV it leaves in the
 * scratch folder. Each branch must write to the same `out`, because the last line reads that file
 * whichever tool ran; an extension that no branch names goes to mpg123.
 */
#include "support/reference_decode.h"

#include <fstream>
#include <string>

#include "tools/audio/encoder.h"

namespace gyrola::test {

fixtures::Pcm ReferenceDecode(const std::filesystem::path& file,
                              const std::filesystem::path& scratch) {
    const std::string in = file.string();
    // The whole file name stays in the output's name, so `a.ogg` and `a.opus` in one scratch
    // folder do not overwrite each other.
    const std::string out = (scratch / (file.filename().string() + ".reference.wav")).string();
    const std::string ext = file.extension().string();
    if (ext == ".flac") {
        fixtures::RunTool({"flac", "-s", "-d", "-f", "-o", out, in}, "flac");
    } else if (ext == ".ogg") {
        fixtures::RunTool({"oggdec", "-Q", "-o", out, in}, "vorbis-tools");
    } else if (ext == ".opus") {
        fixtures::RunTool({"opusdec", "--quiet", "--rate", "48000", "--no-dither", in, out},
                          "opus-tools");
    } else if (ext == ".m4a") {
        const auto length = scratch / (file.filename().string() + ".length");
        // The paths reach the shell as `$0` and `$1`, so spaces in them need no escaping.
        fixtures::RunTool({"sh", "-c",
                           "ffprobe -v error -select_streams a:0 -show_entries "
                           "stream=duration_ts -of default=nw=1:nk=1 \"$0\" >\"$1\"",
                           in, length.string()},
                          "ffmpeg");
        long long frames = 0;
        std::ifstream(length) >> frames;
        fixtures::RunTool(
            {"ffmpeg", "-v", "error", "-y", "-i", in, "-c:a", "pcm_s16le", "-map_metadata", "-1",
             "-af", "atrim=end_sample=" + std::to_string(frames), out},
            "ffmpeg");
    } else {
        fixtures::RunTool({"mpg123", "-q", "--stereo", "-w", out, in}, "mpg123");
    }
    return fixtures::ReadWav(out);
}

}  // namespace gyrola::test
