/*
 * Composes, encodes and tags a fixed table of short pieces. Each row pairs a place in the folder
 * tree with the tags and the musical parameters. The writer takes the rows in turn: it renders
 * stereo sound, has lame encode it to a temporary file, reads those bytes back and writes them out
 * with one tag, before or after the audio. Nothing is reused between runs: each encodes the whole
 * table again and overwrites the files.
 */
#include "tools/audio/demo.h"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "tools/audio/encoder.h"
#include "tools/audio/id3_writer.h"
#include "tools/audio/music.h"

namespace gyrola::fixtures {

namespace {

// One row of the table. Rows fill it by position, so the order of the fields matters; the last one
// may be left out.
struct Piece {
    const char* folder;
    const char* file;
    TagText tags;
    PieceStyle style;
    bool id3v2 = true;  // false: only an ID3v1 tag at the end
};

using I = Instrument;

std::vector<Piece> DemoPieces() {
    // The tags shared by an album, with the title left empty for `with` to fill in.
    const TagText harbour{"", "Mira Sol", "Harbour Lights", "Ambient"};
    const TagText arcade{"", "The Bit Pilots", "Pocket Arcade", "Chiptune"};
    const TagText garden{"", "Oakfield Players", "Garden Etudes", "Classical"};
    // Takes the tags by value, so the title is set on a copy and the album's own set stays as it
    // was for the next piece.
    auto with = [](TagText t, const char* title) {
        t.title = title;
        return t;
    };
    // The named initialisers must follow the order of the fields in PieceStyle. A field left out
    // takes its default: bass plays unless switched off, arpeggio and drums are silent unless
    // switched on. Bars and tempo set the length: 7 bars of 4 beats at 76 bpm last about 22.1 s,
    // and Compose adds 2 s for the last notes to ring.
    return {
        {"Harbour Lights",
         "01 Morning Tide.mp3",
         with(harbour, "Morning Tide"),
         {.seed = 11,
          .rootMidi = 62,
          .scale = Scale::Major,
          .bpm = 76,
          .bars = 7,
          .progression = {0, 4, 5, 3},
          .melody = I::Bell,
          .chords = I::Pad}},
        {"Harbour Lights",
         "02 Lanterns.mp3",
         with(harbour, "Lanterns"),
         {.seed = 12,
          .rootMidi = 57,
          .scale = Scale::Dorian,
          .bpm = 88,
          .bars = 7,
          .progression = {0, 3, 0, 4},
          .melody = I::Lead,
          .chords = I::Pad,
          .arpeggio = true}},
        {"Harbour Lights",
         "03 Slow Current.mp3",
         with(harbour, "Slow Current"),
         {.seed = 13,
          .rootMidi = 55,
          .scale = Scale::Minor,
          .bpm = 66,
          .bars = 6,
          .progression = {0, 5, 2, 6},
          .melody = I::Sine,
          .chords = I::Pad}},
        {"Harbour Lights",
         "04 Evening Harbour.mp3",
         with(harbour, "Evening Harbour"),
         {.seed = 14,
          .rootMidi = 60,
          .scale = Scale::Pentatonic,
          .bpm = 72,
          .bars = 6,
          .progression = {0, 3, 1, 4},
          .melody = I::Bell,
          .chords = I::Pad,
          .arpeggio = true,
          .bass = false}},
        {"Pocket Arcade",
         "01 Level One.mp3",
         with(arcade, "Level One"),
         {.seed = 21,
          .rootMidi = 60,
          .scale = Scale::Major,
          .bpm = 132,
          .bars = 10,
          .progression = {0, 5, 3, 4},
          .melody = I::Lead,
          .chords = I::Pluck,
          .drums = true}},
        {"Pocket Arcade",
         "02 Coin Run.mp3",
         with(arcade, "Coin Run"),
         {.seed = 22,
          .rootMidi = 65,
          .scale = Scale::Major,
          .bpm = 144,
          .bars = 10,
          .progression = {0, 3, 4, 4},
          .melody = I::Lead,
          .chords = I::Pluck,
          .arpeggio = true,
          .drums = true}},
        {"Pocket Arcade",
         "03 Night Maze.mp3",
         with(arcade, "Night Maze"),
         {.seed = 23,
          .rootMidi = 57,
          .scale = Scale::Minor,
          .bpm = 120,
          .bars = 10,
          .progression = {0, 5, 6, 4},
          .melody = I::Lead,
          .chords = I::Pluck,
          .drums = true}},
        {"Pocket Arcade",
         "04 High Score.mp3",
         with(arcade, "High Score"),
         {.seed = 24,
          .rootMidi = 62,
          .scale = Scale::Pentatonic,
          .bpm = 150,
          .bars = 10,
          .progression = {0, 2, 3, 4},
          .melody = I::Lead,
          .chords = I::Pluck,
          .arpeggio = true,
          .drums = true}},
        {"Garden Etudes",
         "Prelude.mp3",
         with(garden, "Prelude"),
         {.seed = 31,
          .rootMidi = 60,
          .scale = Scale::Major,
          .bpm = 84,
          .bars = 6,
          .progression = {0, 3, 4, 0},
          .melody = I::Pluck,
          .chords = I::Sine,
          .arpeggio = true},
         false},
        {"Garden Etudes/Book One",
         "Etude in C.mp3",
         with(garden, "Etude in C"),
         {.seed = 32,
          .rootMidi = 60,
          .scale = Scale::Major,
          .bpm = 96,
          .bars = 8,
          .progression = {0, 5, 1, 4},
          .melody = I::Pluck,
          .chords = I::Pad,
          .arpeggio = true}},
        {"Garden Etudes/Book One",
         "Etude in A minor.mp3",
         with(garden, "Etude in A minor"),
         {.seed = 33,
          .rootMidi = 57,
          .scale = Scale::Minor,
          .bpm = 90,
          .bars = 8,
          .progression = {0, 3, 6, 4},
          .melody = I::Pluck,
          .chords = I::Pad,
          .arpeggio = true}},
        {"Garden Etudes/Book One",
         "Etude in G.mp3",
         with(garden, "Etude in G"),
         {.seed = 34,
          .rootMidi = 55,
          .scale = Scale::Major,
          .bpm = 100,
          .bars = 8,
          .progression = {0, 4, 5, 3},
          .melody = I::Bell,
          .chords = I::Pad,
          .arpeggio = true}},
    };
}

}  // namespace

// Stops with an exception at the first failure, leaving the pieces written before it in place.
void MakeDemoLibrary(const std::filesystem::path& dir) {
    constexpr int kRate = 44100;
    for (const Piece& piece : DemoPieces()) {
        const auto folder = dir / piece.folder;
        // Makes missing parents as well, which "Garden Etudes/Book One" may need, and accepts a
        // folder that is already there, as it is from an album's second piece on.
        std::filesystem::create_directories(folder);
        const auto path = folder / piece.file;
        // Lame's untagged output gets a name of its own, beside the final file. EncodeMp3 in turn
        // puts a WAV file next to it while lame runs.
        const auto encoded = path.string() + ".encoding";
        // -V 8 lies near the small end of lame's variable bit rate scale, where 0 is the best
        // quality.
        EncodeMp3(Compose(piece.style, kRate, 2), encoded, {"-V", "8", "-q", "2"});
        std::ifstream in(encoded, std::ios::binary);
        std::vector<std::uint8_t> audio{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
        in.close();
        std::filesystem::remove(encoded);
        std::vector<std::uint8_t> file;
        // An ID3v2 tag goes in front of the audio. For a piece with an ID3v1 tag, `file` starts
        // with the audio itself.
        if (piece.id3v2) file = Id3v23Tag(piece.tags);
        file.insert(file.end(), audio.begin(), audio.end());
        if (!piece.id3v2) {
            // Readers look for an ID3v1 tag in the last 128 bytes, so nothing may be appended
            // after it. Id3v1Tag stores no genre, so this piece loses the one in its row.
            const auto v1 = Id3v1Tag(piece.tags);
            file.insert(file.end(), v1.begin(), v1.end());
        }
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()),
                  static_cast<std::streamsize>(file.size()));
        // Catches a failed open as well: the stream is then already in the failed state.
        if (!out) throw std::runtime_error("cannot write " + path.string());
    }
}

}  // namespace gyrola::fixtures
