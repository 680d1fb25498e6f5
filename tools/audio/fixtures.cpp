/*
 * Builds MP3 files from sine tones, joins ID3 tags to them, and keeps a named set of ordinary, odd
 * and broken files in one folder. A spec gives the tone, lame's options and the tags; the encoded
 * bytes pass through a temporary file and are then wrapped in the tags. The set itself is a table
 * from name to maker function. Under a lock on the folder, each missing file is made under a
 * partial name and then renamed, so a final name stands for a finished file.
 */
#include "tools/audio/fixtures.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>

#include "tools/audio/encoder.h"
#include "tools/audio/synth.h"

namespace gyrola::fixtures {

namespace {

std::vector<std::uint8_t> ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Lame takes kilohertz: 44100 gives "44.1", 22050 gives "22.05" and 32000 gives "32", since %g
// drops trailing zeros.
std::string ResampleArg(int rate) {
    char text[16];
    std::snprintf(text, sizeof text, "%g", rate / 1000.0);
    return text;
}

bool HasTags(const TagText& t) {
    return !t.title.empty() || !t.artist.empty() || !t.album.empty() || !t.genre.empty();
}

// Holds an exclusive lock on a file for as long as it lives.
class DirLock {
  public:
    // Blocks until the present holder lets go. O_CLOEXEC keeps the descriptor out of the lame
    // processes, which would otherwise share the lock.
    explicit DirLock(const std::filesystem::path& file)
        : fd_(open(file.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600)) {
        if (fd_ < 0 || flock(fd_, LOCK_EX) != 0)
            throw std::runtime_error("cannot lock " + file.string());
    }
    // Closing the descriptor gives up the lock; the file itself stays for the next caller.
    ~DirLock() { close(fd_); }
    DirLock(const DirLock&) = delete;
    DirLock& operator=(const DirLock&) = delete;

  private:
    int fd_;
};

}  // namespace

std::vector<std::int16_t> Synthesize(const Mp3Spec& spec) {
    return Tone(spec.rate, spec.channels, spec.frames, spec.toneHz, 0.5).samples;
}

void MakeMp3(const std::filesystem::path& path, const Mp3Spec& spec) {
    Pcm pcm{spec.rate, spec.channels, Synthesize(spec)};
    std::vector<std::string> args = spec.lameArgs;
    // Naming the output rate stops lame from choosing a lower one to suit the bit rate.
    args.insert(args.end(),
                {"--resample", ResampleArg(spec.rate), "-m", spec.channels == 1 ? "m" : "j"});
    const std::filesystem::path encoded = path.string() + ".encoding";
    EncodeMp3(pcm, encoded, args);
    std::vector<std::uint8_t> file;
    // A picture without any text is reason enough for a tag.
    if (HasTags(spec.tags) || spec.pictureBytes > 0) file = Id3v23Tag(spec.tags, spec.pictureBytes);
    const auto audio = ReadAll(encoded);
    file.insert(file.end(), audio.begin(), audio.end());
    if (spec.id3v1) {
        const auto v1 = Id3v1Tag(spec.tags);
        file.insert(file.end(), v1.begin(), v1.end());
    }
    std::filesystem::remove(encoded);
    WriteAll(path, file);
}

std::map<std::string, std::filesystem::path> MakeStandardSet(const std::filesystem::path& dir) {
    std::filesystem::create_directories(dir);
    DirLock lock(dir / ".lock");

    auto seconds = [](int rate, double s) { return static_cast<std::int64_t>(rate * s); };
    std::map<std::string, std::function<void(const std::filesystem::path&)>> makers;
    auto mp3 = [&](const std::string& name, Mp3Spec spec) {
        // The maker holds its own copy of the spec, because the parameter is gone by the time the
        // loop below calls it.
        makers[name] = [spec](const std::filesystem::path& p) { MakeMp3(p, spec); };
    };
    mp3("cbr_44k_stereo", {});
    mp3("vbr_44k_stereo", {.lameArgs = {"-V", "4"}, .toneHz = 330.0});
    mp3("cbr_22k_mono", {.rate = 22050,
                         .channels = 1,
                         .frames = seconds(22050, 10),
                         .lameArgs = {"-b", "64", "--cbr"}});
    mp3("cbr_32k_stereo", {.rate = 32000, .frames = seconds(32000, 10)});
    mp3("cbr_48k_stereo", {.rate = 48000, .frames = seconds(48000, 10)});
    // 2,879,952 / 48,000 = 59.999 s, one millisecond short of a minute.
    mp3("exact_59999ms_48k", {.rate = 48000, .frames = 2'879'952});
    // -t tells lame to leave out its Xing/Info header frame.
    mp3("no_xing", {.lameArgs = {"-b", "128", "--cbr", "-t"}});
    mp3("big_picture", {.frames = seconds(44100, 5),
                        .tags = {"Picture", "Fixture", "Tags", ""},
                        .pictureBytes = 2 * 1024 * 1024});
    makers["empty"] = [](const std::filesystem::path& p) { WriteAll(p, {}); };
    makers["text"] = [](const std::filesystem::path& p) {
        const std::string text = "This is a text file, not audio.\n";
        WriteAll(p, {text.begin(), text.end()});
    };
    makers["truncated"] = [](const std::filesystem::path& p) {
        // `p` is the partial path here, so the whole file made first does not show under the final
        // name.
        MakeMp3(p, {});
        auto bytes = ReadAll(p);
        bytes.resize(bytes.size() / 2 + 137);  // mid-frame
        WriteAll(p, bytes);
    };
    makers["damaged"] = [](const std::filesystem::path& p) {
        MakeMp3(p, {});
        auto bytes = ReadAll(p);
        // Overwrite stretches inside a few frames well after the start.
        for (std::size_t at : {bytes.size() / 4, bytes.size() / 2, bytes.size() * 3 / 4}) {
            // The bytes climb by 37 and wrap at 256: 0, 37, ... 222, then 259 becomes 3. The
            // second condition keeps the write inside a short file.
            for (std::size_t i = 0; i < 300 && at + i < bytes.size(); ++i)
                bytes[at + i] = static_cast<std::uint8_t>(i * 37);
        }
        WriteAll(p, bytes);
    };

    std::map<std::string, std::filesystem::path> paths;
    for (const auto& [name, make] : makers) {
        const auto path = dir / (name + ".mp3");
        // A file is reused by name alone: after a change to its maker, delete the old one to have
        // it made again.
        if (!std::filesystem::exists(path)) {
            // A fixed name will do, because the lock lets in one caller at a time. What a failed
            // run left behind is overwritten.
            const auto temp = dir / (name + ".partial");
            make(temp);
            std::filesystem::rename(temp, path);
        }
        paths[name] = path;
    }
    return paths;
}

}  // namespace gyrola::fixtures
