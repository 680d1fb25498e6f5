// Writes the fuzz targets' seed corpora, one folder per target under DIR, from the project's
// own generators: synthesised MP3s tagged by our ID3 writer, BMPs from the tests' BMP writer,
// registry text from the device's writer, scripts in the headless host's commands, and texts
// in many scripts.
// Usage: gyrola_fuzz_seeds DIR (the committed seeds live in tests/fuzz/corpus).
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kernel/reg_text.h"
#include "platform/bmp_writer.h"
#include "tools/audio/encoder.h"
#include "tools/audio/fixtures.h"
#include "tools/audio/synth.h"
#include "win/registry.h"

namespace {

namespace fs = std::filesystem;
using gyrola::fixtures::Mp3Spec;
using gyrola::test::BmpLayout;
using gyrola::test::BmpWriter;

// Takes a string or a vector alike, since both have data() and size(). The size is used as a byte
// count, so the elements must be one byte wide; MakeTexts splits its UTF-16 into bytes first for
// that reason.
template <typename Bytes>
void Write(const fs::path& file, const Bytes& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream in a failed state, so this one check covers both
    // opening and writing.
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

std::vector<std::uint8_t> Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    // The empty braces become the end-of-stream iterator. A file that cannot be opened gives an
    // empty vector, not an error.
    return {std::istreambuf_iterator<char>(in), {}};
}

void MakeBmps(const fs::path& dir) {
    const std::vector<std::uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    std::vector<std::uint8_t> indices(9 * 9);
    // The four indices repeat over 81 pixels, and since 9 % 4 is 1, each row starts one index
    // further than the last. A row of 9 pixels also never fills whole 4-byte units, so the rows
    // need padding.
    for (std::size_t i = 0; i < indices.size(); ++i) indices[i] = i % palette.size();
    Write(dir / "palette_bottom_up.bmp", BmpWriter::Palette({9, 9}, palette, indices));
    Write(dir / "palette_v5_header.bmp", BmpWriter::Palette({9, 9, false, 124}, palette, indices));
    Write(dir / "rgb_top_down.bmp",
          BmpWriter::Rgb({5, 3, true}, std::vector<std::uint32_t>(15, 0x336699)));
    // A run, an absolute stretch, a move, end of line and end of picture.
    const std::vector<std::uint8_t> code = {3, 1, 0, 3, 2, 3, 1, 0, 0, 2, 1, 1, 0, 0, 4, 2, 0, 1};
    // Traced on the 8x3 picture: the run paints x 0 to 2 with index 1, and the absolute stretch
    // paints 2, 3, 1 at x 3 to 5, its zero padding three bytes to an even count. The move goes
    // from x 6 to x 7 one row on, the end of line goes to x 0 of the third row, and a run of four
    // 2s precedes the end of picture.
    Write(dir / "rle8.bmp", BmpWriter::Rle8({8, 3}, palette, code));
}

void MakeRegistry(const fs::path& dir) {
    using gyrola::device::RegValue;
    gyrola::device::RegKey root;
    root.name = u"HKEY_CURRENT_USER";
    bool created = false;
    // This local hides the namespace of the same name in ordinary lookup, but a name before :: is
    // looked up only among namespaces and types, so gyrola::device below still resolves.
    auto& gyrola = root.SubkeyOrCreate(u"Software", &created)
                       .SubkeyOrCreate(u"Quillmere", &created)
                       .SubkeyOrCreate(u"Gyrola", &created);
    gyrola.SetValue({u"Volume", REG_DWORD, {0x46, 0, 0, 0}});
    // UTF-16 text, low byte first, with its terminator: 12 bytes. The backslashes and the quote
    // are characters that the text form uses itself.
    gyrola.SetValue({u"LastPld", REG_SZ, {'\\', 0, 'M', 0, 'u', 0, '"', 0, '\\', 0, 0, 0}});
    gyrola.SetValue({u"", REG_SZ, {'x', 0, 0, 0}});
    // Three bytes are one and a half UTF-16 units, with no terminator, so this REG_SZ is not a
    // well-formed text.
    gyrola.SetValue({u"Odd size", REG_SZ, {'a', 0, 'b'}});
    std::vector<std::uint8_t> blob(100);
    // The product wraps at 256 (37 * 7 = 259 is stored as 3). As 7 is odd, the 100 bytes are all
    // different.
    for (std::size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<std::uint8_t>(i * 7);
    gyrola.SetValue({u"Blob", REG_BINARY, blob});
    gyrola.SubkeyOrCreate(u"Empty", &created);
    Write(dir / "settings.reg", gyrola::device::WriteRegText(root));
    Write(dir / "header_only.reg", std::string(gyrola::device::kRegHeader) + "\n");
}

void MakeScripts(const fs::path& dir) {
    // Besides the commands, this covers a trailing comment, a tab indent, a CR LF line end, and
    // keys given by name in either case, in hex and in decimal.
    Write(dir / "every_command.script",
          std::string("# every command\nwait 1500   # a comment\ndown 0 0\n\tmove 120 220\r\n"
                      "up 239 319\ntap 10 20\nkey RETURN\nkey left\nkey 0x41\nkey 13\n"
                      "screenshot shots/face one.png\nclose\n"));
    // A good line comes first, so the bad one is met after a command has been read; its x is one
    // past the 239 used above.
    Write(dir / "bad_line.script", std::string("wait 10\ntap 240 10\n"));
}

// Names and tags as the list and the panels draw them, in UTF-16 with the low byte first:
// scripts that need shaping, both directions, marks, emoji, tabs and a lone surrogate.
void MakeTexts(const fs::path& dir) {
    // The last text is split in two because b is a hex digit: in one literal, \xD800b would be
    // read as a single longer escape. The views stay valid because string literals last for the
    // whole run.
    const std::pair<const char*, std::u16string_view> texts[] = {
        {"latin.txt", u"Harbour Lights\t>"},
        {"japanese.txt", u"夜の港へ ミナト楽団"},
        {"mixed.txt", u"02 Ünïcødé مرحبا 🎵.mp3"},
        {"hebrew_number.txt", u"שלום עולם 2023 (live)"},
        {"arabic_marks.txt", u"لاَ بِسْمِ اللّٰهِ"},
        {"indic_thai.txt", u"नमस्ते दुनिया สวัสดีชาวโลก"},
        {"emoji_sequences.txt", u"❤️ 👨‍👩‍👧 🇯🇵 👍🏽"},
        {"broken.txt",
         u"a\xD800"
         u"b\u0301\u202Eabc\u2066x"},
    };
    for (const auto& [name, text] : texts) {
        std::vector<std::uint8_t> bytes;
        // Splitting by value gives the same bytes on any host: 0xD800 becomes 00 D8.
        for (const char16_t unit : text) {
            bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
        }
        Write(dir / name, bytes);
    }
}

// A short synthesised MP3 as lame makes it from `spec`.
std::vector<std::uint8_t> Mp3(const fs::path& scratch, const Mp3Spec& spec) {
    // Each call reuses this file, so the result is read back before the next call replaces it.
    const fs::path file = scratch / "encoded.mp3";
    gyrola::fixtures::MakeMp3(file, spec);
    return Read(file);
}

void MakeSounds(const fs::path& dir, const fs::path& scratch) {
    Write(dir / "cbr_8k_mono.mp3",
          Mp3(scratch, {.rate = 8000, .channels = 1, .frames = 2400, .lameArgs = {"-b", "8"}}));
    Write(dir / "vbr_44k_stereo.mp3", Mp3(scratch, {.frames = 3000, .lameArgs = {"-V", "9"}}));
    // The -t option keeps lame from writing its Xing/LAME info frame, so a reader must do without
    // the frame count and seek table it would give.
    Write(dir / "cbr_16k_no_xing.mp3", Mp3(scratch, {.rate = 16000,
                                                     .channels = 1,
                                                     .frames = 3200,
                                                     .lameArgs = {"-b", "16", "--cbr", "-t"}}));
    Write(dir / "cbr_32k_stereo.mp3",
          Mp3(scratch, {.rate = 32000, .frames = 2000, .lameArgs = {"-b", "48", "--cbr"}}));
}

void MakeTags(const fs::path& dir, const fs::path& scratch) {
    const Mp3Spec tiny{.rate = 8000, .channels = 1, .frames = 800, .lameArgs = {"-b", "8"}};
    // Works on a copy of the tiny spec, so no tags, picture or ID3v1 setting carry over from one
    // seed to the next.
    auto tagged = [&](gyrola::fixtures::TagText tags, std::size_t pictureBytes, bool id3v1) {
        Mp3Spec spec = tiny;
        spec.tags = std::move(tags);
        spec.pictureBytes = pictureBytes;
        spec.id3v1 = id3v1;
        return Mp3(scratch, spec);
    };
    Write(dir / "v23_latin1.mp3",
          tagged({"Morning Tide", "Harbour", "Lights", "Ambient"}, 0, false));
    Write(dir / "v23_utf16.mp3", tagged({"Ωμέγα", "Ärger", "日本", ""}, 0, false));
    Write(dir / "v23_picture_and_v1.mp3", tagged({"Picture", "Fixture", "Tags", ""}, 300, true));
    auto v1only = Mp3(scratch, tiny);
    const auto v1 = gyrola::fixtures::Id3v1Tag({"Etude in C", "Garden", "Book One", ""});
    // An ID3v1 tag is the last 128 bytes of a file, so it has to go after the audio.
    v1only.insert(v1only.end(), v1.begin(), v1.end());
    Write(dir / "v1_only.mp3", v1only);
    // The 2.2 layout: three-letter frame names and three-byte sizes.
    std::vector<std::uint8_t> v22 = {'I', 'D', '3', 2, 0, 0, 0, 0, 0, 0};
    for (const std::string text : {"TT2", "TP1", "TAL"}) {
        const std::string value = text == "TT2" ? "Lanterns" : "Harbour";
        v22.insert(v22.end(), text.begin(), text.end());
        // The size counts the encoding byte (0, Latin-1) as well as the text: "Lanterns" gives 0,
        // 0, 9, then the 0 and its eight letters.
        v22.insert(v22.end(), {0, 0, static_cast<std::uint8_t>(value.size() + 1), 0});
        v22.insert(v22.end(), value.begin(), value.end());
    }
    // The tag size leaves out the 10-byte header: frames of 15, 14 and 14 bytes give 43. Each size
    // byte holds only seven bits, so this last byte is enough while the frames stay under 128
    // bytes.
    v22[9] = static_cast<std::uint8_t>(v22.size() - 10);
    const auto audio = Mp3(scratch, tiny);
    v22.insert(v22.end(), audio.begin(), audio.end());
    Write(dir / "v22.mp3", v22);
}

// Short FLAC files as the flac tool makes them, in small blocks so that each holds several.
std::vector<std::uint8_t> Flac(const fs::path& scratch, const gyrola::fixtures::Pcm& pcm,
                               std::vector<std::string> options) {
    const fs::path file = scratch / "encoded.flac";
    // The -f option lets flac overwrite the file left in the scratch folder by the call before.
    std::vector<std::string> command = {"flac", "-s", "-f", "--no-padding", "-b", "576"};
    command.insert(command.end(), options.begin(), options.end());
    command.insert(command.end(), {"-o", "{out}", "{in}"});
    gyrola::fixtures::EncodeWith(pcm, file, command, "flac");
    return Read(file);
}

void MakeFlacs(const fs::path& dir, const fs::path& scratch) {
    using gyrola::fixtures::Sweep;
    using gyrola::fixtures::Tone;
    Write(dir / "mono_8k.flac", Flac(scratch, Tone(8000, 1, 1500, 440, 0.5), {}));
    auto stereo = Flac(scratch, Sweep(16000, 2, 1200, 300, 3000, 0.6), {});
    Write(dir / "stereo_16k.flac", stereo);
    // Multiplying first matters, as 6 / 10 alone is 0 in integers. The cut keeps the front of the
    // file, whose header still states the full length while the audio stops short.
    stereo.resize(stereo.size() * 6 / 10);
    Write(dir / "stereo_16k_cut.flac", stereo);
    // ARTIST is given twice, as FLAC's Vorbis comments allow, so a reader meets a repeated field
    // in non-Latin text.
    Write(dir / "tagged.flac",
          Flac(scratch, Tone(8000, 1, 600, 660, 0.5),
               {"-T", "TITLE=Nocturne", "-T", "ARTIST=山田花子", "-T", "ARTIST=فيروز"}));
    // Ogg output starts with "OggS", the bytes by which the FLAC fuzz target chooses its Ogg path.
    Write(dir / "ogg_stereo_8k.oga",
          Flac(scratch, Sweep(8000, 2, 1000, 200, 2000, 0.6), {"--ogg"}));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: gyrola_fuzz_seeds DIR\n");
        return 2;
    }
    try {
        const fs::path dir = argv[1];
        const fs::path scratch = dir / ".scratch";
        // Write makes the folders for the seeds, but Mp3 and Flac do not make this one, so it must
        // exist before they run.
        fs::create_directories(scratch);
        MakeBmps(dir / "bmp");
        MakeRegistry(dir / "reg_text");
        MakeScripts(dir / "script");
        MakeTexts(dir / "text_layout");
        MakeSounds(dir / "sound_stream", scratch);
        MakeTags(dir / "id3", scratch);
        MakeFlacs(dir / "flac_decoder", scratch);
        // Reached only when every seed was written; an exception skips it, and a later run accepts
        // the folder as it stands.
        fs::remove_all(scratch);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "gyrola_fuzz_seeds: %s\n", e.what());
        return 1;
    }
    return 0;
}
