// Every format the player plays, through the real executable: a folder of one file of each,
// each tagged its own way, lists as the same names would as MP3 files, shows each file's tags
// as the same texts in an MP3's ID3 tag show, and plays as the formats' own decoders decode the
// files, laid end to end with nothing between them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "e2e_run.h"
#include "face_input.h"
#include "support/album_check.h"
#include "support/mixed_album.h"
#include "support/png_reader.h"
#include "support/reference_decode.h"
#include "support/reference_picture.h"
#include "support/wav_reader.h"
#include "tools/audio/encoder.h"
#include "tools/audio/fixtures.h"

namespace gyrola::test {
namespace {

namespace fs = std::filesystem;

constexpr int kRate = 48000;   // of the sources, and the mix: nothing is resampled
constexpr int kTwinMs = 1000;  // each MP3 twin's length

// One track: its file's name in the folder, how it is encoded and tagged, its length.
struct Track {
    std::string stem;       // the name the list shows
    std::string extension;  // of the file
    fixtures::TagText tags;
    std::int64_t frames;
    bool exact;  // heard bit for bit as its reference decodes it, else but for dither
};

const std::vector<Track>& Tracks() {
    static const std::vector<Track> tracks = {
        {"1 First Light",
         ".flac",
         {"First Light", "Oakfield Players", "Garden Etudes", ""},
         62417,
         true},
        {"2 朝の光", ".ogg", {"朝の光", "庭の楽団", "練習曲集", ""}, 70001, false},
        {"3 أغنية الصباح", ".opus", {"أغنية الصباح", "فرقة الحديقة", "دراسات", ""}, 55555, true},
        // FFmpeg's MP4 writer gives an edit list's length in milliseconds: a track of whole
        // milliseconds is told exactly.
        {"4 Noon", ".m4a", {"Noon", "Oakfield Players", "Garden Etudes", ""}, 66672, false},
        {"5 夕暮れ", ".m4a", {"夕暮れ", "庭の楽団", "練習曲集", ""}, 59999, true},
    };
    return tracks;
}

// A sweep from 200 Hz up at half scale, the right channel a quarter turn behind the left: no
// stretch of it is like another, so a sample lost or repeated anywhere shows.
fixtures::Pcm Sweep(std::int64_t frames) {
    fixtures::Pcm pcm{kRate, 2, {}};
    double phase = 0;
    for (std::int64_t i = 0; i < frames; ++i) {
        const double hz = 200.0 + 1800.0 * static_cast<double>(i) / static_cast<double>(frames);
        phase += 2 * 3.14159265358979323846 * hz / kRate;
        pcm.samples.push_back(static_cast<std::int16_t>(std::lround(16000 * std::sin(phase))));
        pcm.samples.push_back(static_cast<std::int16_t>(std::lround(16000 * std::cos(phase))));
    }
    return pcm;
}

fixtures::Pcm Part(const fixtures::Pcm& all, std::int64_t from, std::int64_t frames) {
    fixtures::Pcm part{all.rate, all.channels, {}};
    part.samples.assign(all.samples.begin() + from * 2, all.samples.begin() + (from + frames) * 2);
    return part;
}

// Encodes `pcm` as the track's format, tagged the format's own way.
void Encode(const fixtures::Pcm& pcm, const Track& t, const fs::path& out, bool alac) {
    const auto& tags = t.tags;
    if (t.extension == ".flac") {
        fixtures::EncodeWith(
            pcm, out,
            {"flac", "-s", "-f", "-T", "TITLE=" + tags.title, "-T", "ARTIST=" + tags.artist, "-T",
             "ALBUM=" + tags.album, "-o", "{out}", "{in}"},
            "flac");
    } else if (t.extension == ".ogg") {
        fixtures::EncodeWith(pcm, out,
                             {"oggenc", "-Q", "-q", "4", "-t", tags.title, "-a", tags.artist, "-l",
                              tags.album, "-o", "{out}", "{in}"},
                             "vorbis-tools");
    } else if (t.extension == ".opus") {
        fixtures::EncodeWith(pcm, out,
                             {"opusenc", "--quiet", "--title", tags.title, "--artist", tags.artist,
                              "--album", tags.album, "{in}", "{out}"},
                             "opus-tools");
    } else {
        fixtures::EncodeWith(
            pcm, out,
            {"ffmpeg", "-v", "error", "-y", "-i", "{in}", "-c:a", alac ? "alac" : "aac", "-b:a",
             "160k", "-metadata", "title=" + tags.title, "-metadata", "artist=" + tags.artist,
             "-metadata", "album=" + tags.album, "{out}"},
            "ffmpeg");
    }
}

class FormatsE2eTest : public E2eTest {
  protected:
    fs::path Shot(const std::string& name) const { return dir.path() / (name + ".png"); }
    std::string Screenshot(const std::string& name) const {
        return "screenshot " + Shot(name).string() + "\n";
    }
    // A first start at full volume, so that nothing but dither stands between a decode and
    // what is heard.
    void FullVolume() {
        const fs::path file = dir.path() / "config" / "gyrola" / "registry.reg";
        fs::create_directories(file.parent_path());
        std::ofstream(file)
            << "GYROLA REGISTRY 1\n\n[HKEY_CURRENT_USER\\Software\\Quillmere\\Gyrola]\n"
               "\"Volume\"=dword:00000064\n";
    }
};

TEST_F(FormatsE2eTest, AFolderOfEveryFormatListsTagsAndPlaysEndToEndWithoutAGap) {
    const auto& tracks = Tracks();
    std::int64_t total = 0;
    for (const Track& t : tracks) total += t.frames;
    const fixtures::Pcm sweep = Sweep(total);

    const fs::path formats = dir.path() / "formats" / "Album";
    const fs::path twins = dir.path() / "twins" / "Album";
    fs::create_directories(formats);
    fs::create_directories(twins);
    std::vector<std::vector<std::int16_t>> references;
    std::int64_t at = 0;
    for (const Track& t : tracks) {
        SCOPED_TRACE(t.stem);
        const fs::path file = formats / (t.stem + t.extension);
        Encode(Part(sweep, at, t.frames), t, file, t.stem == tracks.back().stem);
        at += t.frames;
        references.push_back(ReferenceDecode(file, dir.path()).samples);
        const auto frames = static_cast<std::size_t>(t.frames);
        ASSERT_EQ(references.back().size(), 2 * frames)
            << "the reference decoder gives the encoded length";
        fixtures::MakeMp3(twins / (t.stem + ".mp3"),
                          {.rate = 44100, .frames = 44100 * kTwinMs / 1000, .tags = t.tags});
    }

    // Explore, the one folder (its list on the screen), its first track; a look at each track
    // halfway through it.
    const auto run = [&](const fs::path& storage, const std::string& name,
                         const std::vector<int>& midMs, const std::vector<std::string>& extra) {
        std::string script = "wait 500\n" + CENTRE + "wait 100\n" + CENTRE + "wait 100\n" +
                             Screenshot(name + "_list") + CENTRE;
        int now = 0;
        for (std::size_t i = 0; i < midMs.size(); ++i) {
            script += "wait " + std::to_string(midMs[i] - now) + "\n" +
                      Screenshot(name + "_" + std::to_string(i));
            now = midMs[i];
        }
        script += "wait 2000\n";
        std::vector<std::string> args = {"--headless", "--storage", storage.parent_path().string(),
                                         "--script", Script(script).string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return Run(args);
    };
    std::vector<int> formatMids;
    std::vector<int> twinMids;
    std::int64_t start = 0;
    for (const Track& t : tracks) {
        formatMids.push_back(static_cast<int>((start + t.frames / 2) * 1000 / kRate));
        twinMids.push_back(static_cast<int>(twinMids.size()) * kTwinMs + kTwinMs / 2);
        start += t.frames;
    }
    FullVolume();
    const fs::path wav = dir.path() / "heard.wav";
    Outcome o = run(formats, "formats", formatMids,
                    {"--mix-rate", std::to_string(kRate), "--audio-out", wav.string()});
    ASSERT_EQ(o.status, 0) << o.err;
    o = run(twins, "twins", twinMids, {});
    ASSERT_EQ(o.status, 0) << o.err;

    // The same list, names without their extensions in the same order, and the same tags on
    // the track panel as the MP3 twins show.
    const auto formatList = ReadPng(Shot("formats_list"));
    const auto twinList = ReadPng(Shot("twins_list"));
    ASSERT_TRUE(formatList && twinList);
    EXPECT_EQ(formatList->pixels, twinList->pixels) << "the lists";
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        SCOPED_TRACE(tracks[i].stem);
        const auto format = ReadPng(Shot("formats_" + std::to_string(i)));
        const auto twin = ReadPng(Shot("twins_" + std::to_string(i)));
        ASSERT_TRUE(format && twin);
        EXPECT_EQ(Crop(*format, TRACK_PANEL).pixels, Crop(*twin, TRACK_PANEL).pixels);
    }

    // What was heard: each reference decode from the frame after the last one's, the lossless
    // ones and Opus (at its own 48 kHz, against opusdec's undithered decode) exactly, the others
    // but for dither, then silence.
    const auto heard = ReadWav(wav);
    ASSERT_TRUE(heard);
    ASSERT_EQ(heard->rate, kRate);
    const auto first = std::find_if(heard->samples.begin(), heard->samples.end(),
                                    [](std::int16_t s) { return s != 0; });
    ASSERT_NE(first, heard->samples.end()) << "nothing was heard";
    std::size_t frame = static_cast<std::size_t>(first - heard->samples.begin()) / 2;
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        SCOPED_TRACE(tracks[i].stem);
        const auto& reference = references[i];
        ASSERT_LE(2 * frame + reference.size(), heard->samples.size());
        int worst = 0;
        std::size_t worstAt = 0;
        for (std::size_t s = 0; s < reference.size(); ++s) {
            const int difference = std::abs(heard->samples[2 * frame + s] - reference[s]);
            if (difference > worst) {
                worst = difference;
                worstAt = s / 2;
            }
        }
        EXPECT_LE(worst, tracks[i].exact ? 0 : 2)
            << "at the track's frame " << worstAt << " of " << reference.size() / 2;
        frame += reference.size() / 2;
    }
    const auto after = heard->samples.begin() + static_cast<long>(2 * frame);
    EXPECT_TRUE(std::all_of(after, heard->samples.end(), [](std::int16_t s) { return s == 0; }))
        << "nothing after the album";
}

// What a file holds decides how it plays, not its name: a FLAC file named .mp3 and an MP3 named
// .flac both play; a file of each format cut short plays what is left; a file of no bytes or
// of noise under every music name is passed over; and the queue ends as it does, no hang.
TEST_F(FormatsE2eTest, WhatAFileHoldsDecidesHowItPlaysNotItsName) {
    const fs::path folder = dir.path() / "music" / "Odd";
    fs::create_directories(folder);
    const fixtures::Pcm second = Sweep(kRate);  // one second of sound
    const auto track = [](const std::string& extension) {
        return Track{"", extension, {"Odd", "", "", ""}, kRate, false};
    };
    Encode(second, track(".flac"), folder / "01 Flac.mp3", false);
    fixtures::MakeMp3(folder / "02 Mp3.flac", {.rate = 44100, .frames = 44100});
    std::mt19937 noise(7);
    int n = 3;
    for (const std::string extension : {".flac", ".ogg", ".opus", ".m4a", ".mp3"}) {
        // Cut to half: what is left plays, or the file is passed over.
        const fs::path whole = dir.path() / ("whole" + extension);
        if (extension == ".mp3") {
            fixtures::MakeMp3(whole, {.rate = 44100, .frames = 44100});
        } else {
            Encode(second, track(extension), whole, false);
        }
        std::string bytes = ReadFile(whole);
        bytes.resize(bytes.size() / 2);
        const auto name = [&](const std::string& what) {
            char number[8];
            std::snprintf(number, sizeof number, "%02d ", n++);
            return folder / (number + what + extension);
        };
        std::ofstream(name("cut"), std::ios::binary) << bytes;
        std::ofstream(name("empty"), std::ios::binary);
        std::string random(4096, '\0');
        for (char& c : random) c = static_cast<char>(noise());
        std::ofstream(name("noise"), std::ios::binary) << random;
    }
    const fs::path wav = dir.path() / "odd.wav";
    const Outcome o = Run(
        {"--headless", "--mix-rate", std::to_string(kRate), "--audio-out", wav.string(), "--script",
         Script("wait 500\n" + Screenshot("start") + CENTRE + "wait 100\n" + CENTRE + "wait 100\n" +
                CENTRE + "wait 12000\n" + Screenshot("end"))
             .string()});
    ASSERT_EQ(o.status, 0) << o.err;
    const auto heard = ReadWav(wav);
    ASSERT_TRUE(heard);
    const auto left = Left(heard->samples);
    const auto first = std::find_if(left.begin(), left.end(), [](std::int16_t s) { return s; });
    const auto last = std::find_if(left.rbegin(), left.rend(), [](std::int16_t s) { return s; });
    ASSERT_NE(first, left.end());
    const double seconds = double(last.base() - first) / kRate;
    // The two whole files, and at most half of each of the five cut ones.
    EXPECT_GE(seconds, 2.0);
    EXPECT_LE(seconds, 2.0 + 5 * 0.5 + 0.1);
    // At the end the main menu is back with "Explore" selected, as at the start: the status bar
    // and the first row are the same picture.
    const auto start = ReadPng(Shot("start"));
    const auto end = ReadPng(Shot("end"));
    ASSERT_TRUE(start && end);
    const RECT statusAndFirstRow = {STATUS_PANEL.left, STATUS_PANEL.top, STATUS_PANEL.right,
                                    LIST_PANEL.top + LIST_ITEM_HEIGHT};
    EXPECT_EQ(Crop(*start, statusAndFirstRow).pixels, Crop(*end, statusAndFirstRow).pixels);
}

// With --formats mp3 the player lists and plays as the handheld did: a folder of every format
// shows, and plays, exactly as the same folder holding its MP3 files alone.
TEST_F(FormatsE2eTest, WithFormatsMp3AFolderShowsAndPlaysItsMp3FilesAlone) {
    const fixtures::Pcm second = Sweep(kRate);
    const auto track = [](const std::string& extension) {
        return Track{"", extension, {"Odd", "", "", ""}, kRate, false};
    };
    const auto fill = [&](const fs::path& folder, bool others) {
        fs::create_directories(folder / "Sub.flac");  // a folder of a music name is a folder
        fixtures::MakeMp3(folder / "b.mp3", {.rate = 44100, .frames = 44100});
        fixtures::MakeMp3(folder / "D.MP3", {.rate = 44100, .frames = 22050, .toneHz = 660});
        if (!others) return;
        for (const std::string extension : {".flac", ".ogg", ".opus", ".m4a"}) {
            Encode(second, track(extension), folder / ("a" + extension), false);
            Encode(second, track(extension), folder / ("c" + extension), false);
        }
    };
    fill(dir.path() / "all" / "Album", true);
    fill(dir.path() / "mp3" / "Album", false);
    const auto run = [&](const std::string& storage, std::vector<std::string> extra) {
        const std::string script = "wait 500\n" + CENTRE + "wait 100\n" + CENTRE + "wait 100\n" +
                                   Screenshot(storage + "_list") + Turn(1) + CENTRE + "wait 500\n" +
                                   Screenshot(storage + "_playing") + "wait 2000\n";
        extra.insert(extra.end(), {"--headless", "--storage", (dir.path() / storage).string(),
                                   "--script", Script(script).string(), "--audio-out",
                                   (dir.path() / (storage + ".wav")).string()});
        return Run(extra);
    };
    ASSERT_EQ(run("all", {"--formats", "mp3"}).status, 0);
    ASSERT_EQ(run("mp3", {}).status, 0);
    for (const char* shot : {"_list", "_playing"}) {
        const auto all = ReadPng(Shot(std::string("all") + shot));
        const auto mp3 = ReadPng(Shot(std::string("mp3") + shot));
        ASSERT_TRUE(all && mp3);
        EXPECT_EQ(all->pixels, mp3->pixels) << shot;
    }
    EXPECT_EQ(ReadFile(dir.path() / "all.wav"), ReadFile(dir.path() / "mp3.wav"));
}

// An album that mixes formats and rates (an MP3 at 44.1 kHz, a FLAC at 48 kHz, an Opus file)
// plays through in its order, with no silence, and the FLAC converted to the mix rate is its
// tone to its first and last frames: no click where it joins the others.
TEST_F(FormatsE2eTest, AnAlbumOfMixedFormatsAndRatesPlaysThroughWithoutAGapOrAClick) {
    const fs::path folder = dir.path() / "music" / "Mixed";
    fs::create_directories(folder);
    for (const auto& track : MixedAlbum()) fs::copy_file(track, folder / track.filename());
    FullVolume();
    const fs::path wav = dir.path() / "mixed.wav";
    const Outcome o = Run({"--headless", "--audio-out", wav.string(), "--script",
                           Script("wait 500\n" + CENTRE + "wait 100\n" + CENTRE + "wait 100\n" +
                                  CENTRE + "wait 5000\n")
                               .string()});
    ASSERT_EQ(o.status, 0) << o.err;
    const auto heard = ReadWav(wav);
    ASSERT_TRUE(heard);
    const MixedHeard h = HearMixedAlbum(Left(heard->samples), heard->rate);
    EXPECT_EQ(h.tones, std::vector<int>(std::begin(kMixedTones), std::end(kMixedTones)));
    EXPECT_LE(h.longestGap, 1u);
    EXPECT_LE(h.flacError, kMixedFlacError) << "the rate conversion starts and ends it whole";
    EXPECT_NEAR(static_cast<double>(h.frames) / heard->rate, kMixedAlbumSeconds, 0.01);
}

}  // namespace
}  // namespace gyrola::test
