// AAC and ALAC in MP4 against FFmpeg's own command-line decode: exact length with the encoder's
// delay and padding cut, every sample, seeks to the sample, tags, files cut short or of another
// kind, and a file played to its end through the library's calls.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>

#include "sound/decoder.h"
#include "sound/format_decoders.h"
#include "sound_test_support.h"
#include "support/fixture_once.h"
#include "support/read_file.h"
#include "support/wav_reader.h"
#include "tools/audio/encoder.h"
#include "tools/audio/synth.h"

namespace gyrola::device::sound {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kSeconds = 3;

// A rising sweep, so that a sample out of place shows; at half scale, which the encoders keep
// within full scale.
fixtures::Pcm Source(int rate, int channels) {
    return fixtures::Sweep(rate, channels, kSeconds * rate, 200, 5000, 0.5);
}

// `ffmpeg` encodes the source into an MP4 file with `args` (codec, its options, tags).
fs::path Encode(const std::string& name, const fixtures::Pcm& pcm, std::vector<std::string> args) {
    return test::FixtureOnce("mp4", name + ".m4a", [&](const fs::path& out) {
        std::vector<std::string> command = {"ffmpeg", "-v",  "error", "-y",
                                            "-f",     "wav", "-i",    "{in}"};
        command.insert(command.end(), args.begin(), args.end());
        command.insert(command.end(), {"-f", "mp4", "{out}"});
        fixtures::EncodeWith(pcm, out, command, "ffmpeg");
    });
}

// FFmpeg's own decode of `file` as 16-bit samples, in the file's own channels.
test::Wav Reference(const fs::path& file) {
    const fs::path wav =
        test::FixtureOnce("mp4", file.stem().string() + ".ref.wav", [&](const fs::path& out) {
            fixtures::RunTool({"ffmpeg", "-v", "error", "-y", "-i", file, "-c:a", "pcm_s16le",
                               "-bitexact", "-map_metadata", "-1", "-f", "wav", out},
                              "ffmpeg");
        });
    auto read = test::ReadWav(wav);
    EXPECT_TRUE(read) << wav;
    return read.value_or(test::Wav{});
}

std::unique_ptr<Decoder> Open(const fs::path& path, FMOD_ERRORS* error = nullptr) {
    FMOD_ERRORS status = FMOD_ERR_NONE;
    auto source = FileSource::Open(path, 0, 0, status);
    auto decoder = source ? OpenDecoder(std::move(*source), Formats::kAll, status) : nullptr;
    if (error) *error = status;
    return decoder;
}

std::vector<float> ReadAll(Decoder& decoder, std::size_t most = SIZE_MAX) {
    std::vector<float> all;
    std::vector<float> room(Decoder::kFrameSamples);
    for (auto block = decoder.Decode(room); !block.empty() && all.size() < most;
         block = decoder.Decode(room)) {
        all.insert(all.end(), block.begin(), block.end());
    }
    return all;
}

// As FFmpeg makes float samples 16-bit: rounded to the nearest step, clipped.
std::int16_t To16(float v) {
    return static_cast<std::int16_t>(std::clamp(std::lrint(v * 32768.0f), -32768L, 32767L));
}

struct Case {
    std::string name;
    int rate;
    int channels;
    std::vector<std::string> codec;
    std::int64_t block;   // frames of one packet
    int tolerance;        // steps of 16 bits the reference may differ by
    float seekTolerance;  // how far a sample after a seek may be from the whole decode's
};

// 24-bit ALAC: FFmpeg makes its samples 16-bit by cutting the low bits, where a float is rounded.
// AAC's noise substitution (on unless -aac_pns 0) fills bands with noise from a generator that
// starts anew with each decoder, so after a seek those bands hold other noise of the same level:
// far less than the step a sample out of place makes in the sweep (above 0.01).
const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"aac_44k_stereo", 44100, 2, {"-c:a", "aac", "-b:a", "128k", "-aac_pns", "0"}, 1024, 0, 0},
        {"aac_48k_mono", 48000, 1, {"-c:a", "aac", "-b:a", "96k", "-aac_pns", "0"}, 1024, 0, 0},
        {"aac_noise_44k_stereo", 44100, 2, {"-c:a", "aac", "-b:a", "128k"}, 1024, 0, 2e-3f},
        {"alac_44k_stereo", 44100, 2, {"-c:a", "alac"}, 4096, 0, 0},
        {"alac_48k_mono", 48000, 1, {"-c:a", "alac"}, 4096, 0, 0},
        {"alac24_48k_stereo", 48000, 2, {"-c:a", "alac", "-sample_fmt", "s32p"}, 4096, 1, 0},
    };
    return cases;
}

fs::path Fixture(const Case& c) {
    return Encode(c.name, Source(c.rate, c.channels), c.codec);
}

// Every frame of `decoded` (stereo) is the reference's, from the reference's frame `from` on.
void ExpectSameAsReference(const std::vector<float>& decoded, const test::Wav& ref,
                           std::int64_t from, int tolerance) {
    const auto frames = decoded.size() / 2;
    ASSERT_LE(std::size_t(from) + frames, ref.samples.size() / std::size_t(ref.channels));
    int worst = 0;
    std::size_t worstAt = 0;
    for (std::size_t f = 0; f < frames; ++f) {
        for (int side = 0; side < 2; ++side) {
            const std::size_t at = (std::size_t(from) + f) * std::size_t(ref.channels) +
                                   std::size_t(std::min(side, ref.channels - 1));
            const int off = std::abs(To16(decoded[2 * f + std::size_t(side)]) - ref.samples[at]);
            if (off > worst) worst = off, worstAt = f;
        }
    }
    // A cross build's target library rounds a float's last bit otherwise: one step more.
    const int beside = test::kReferenceFloatTolerance > 0 ? 1 : 0;
    EXPECT_LE(worst, tolerance + beside) << "at frame " << worstAt;
}

TEST(SoundMp4DecoderTest, DecodesExactlyTheSourceFramesAsFfmpegDoes) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        const fs::path file = Fixture(c);
        auto decoder = Open(file);
        ASSERT_NE(decoder, nullptr);
        EXPECT_EQ(decoder->rate(), c.rate);
        // The edit list's (or the track's) length: the encoder's delay and padding cut.
        EXPECT_EQ(decoder->length(), kSeconds * c.rate);
        ASSERT_TRUE(decoder->Seek(0));
        const auto all = ReadAll(*decoder);
        EXPECT_EQ(std::int64_t(all.size() / 2), decoder->length());
        EXPECT_TRUE(decoder->ended());
        EXPECT_FALSE(decoder->fileFailed());
        // FFmpeg cuts the delay but leaves the last packet's padding in: what it gives past the
        // length is less than a packet.
        const test::Wav ref = Reference(file);
        const auto refFrames = std::int64_t(ref.samples.size()) / ref.channels;
        EXPECT_GE(refFrames, decoder->length());
        EXPECT_LT(refFrames, decoder->length() + c.block);
        ExpectSameAsReference(all, ref, 0, c.tolerance);
    }
}

TEST(SoundMp4DecoderTest, SeeksLandOnTheSampleOfTheWholeDecode) {
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        auto decoder = Open(Fixture(c));
        ASSERT_NE(decoder, nullptr);
        const std::int64_t length = decoder->length();
        const auto all = ReadAll(*decoder);
        ASSERT_EQ(std::int64_t(all.size() / 2), length);
        for (const std::int64_t frame : {std::int64_t{0}, std::int64_t{1}, length / 2 + 7,
                                         20 * c.block, 20 * c.block - 1, length - 1}) {
            SCOPED_TRACE(frame);
            ASSERT_TRUE(decoder->Seek(frame));
            const auto got = ReadAll(*decoder, 2 * 3 * 4096);
            ASSERT_FALSE(got.empty());
            ASSERT_LE(got.size(), all.size() - std::size_t(2 * frame));
            for (std::size_t i = 0; i < got.size(); ++i) {
                ASSERT_NEAR(got[i], all[std::size_t(2 * frame) + i], c.seekTolerance)
                    << "frame + " << i / 2;
            }
        }
        // To or past the end: nothing more.
        for (const std::int64_t frame : {length, length + 1000}) {
            ASSERT_TRUE(decoder->Seek(frame));
            EXPECT_TRUE(decoder->Decode().empty());
        }
    }
}

TEST(SoundMp4DecoderTest, ItunesGaplessTagCutsDelayAndPaddingWithoutAnEditList) {
    // No edit list: the encoder's 1024 frames of delay and its padding, told by an iTunSMPB tag
    // (written as a metadata key; the tag's length field is the source's 132300 frames).
    const fs::path file = Encode(
        "aac_smpb", Source(44100, 2),
        {"-c:a", "aac", "-b:a", "128k", "-use_editlist", "0", "-movflags", "use_metadata_tags",
         "-metadata", "iTunSMPB= 00000000 00000400 00000334 00000000000204CC"});
    auto decoder = Open(file);
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->length(), 132300);
    const auto all = ReadAll(*decoder);
    EXPECT_EQ(all.size(), 2u * 132300);
    // FFmpeg, which reads no such tag from a key, gives the delay too.
    ExpectSameAsReference(all, Reference(file), 1024, 0);
}

TEST(SoundMp4DecoderTest, TagsReadBackUnderVorbisCommentNames) {
    const fs::path file =
        Encode("tagged", Source(44100, 2),
               {"-c:a", "alac", "-metadata", "title=Café déjà vu", "-metadata", "artist=坂本 花子",
                "-metadata", "album=أغاني البحر", "-metadata", "genre=Électronique", "-metadata",
                "album_artist=Les Étoiles", "-metadata", "track=3/12"});
    auto decoder = Open(file);
    ASSERT_NE(decoder, nullptr);
    std::multimap<std::string, std::string> tags;
    for (const auto& [name, value] : decoder->tags()) tags.emplace(name, value);
    const std::multimap<std::string, std::string> expected = {
        {"TITLE", "Café déjà vu"},   {"ARTIST", "坂本 花子"},        {"ALBUM", "أغاني البحر"},
        {"GENRE", "Électronique"},   {"ALBUMARTIST", "Les Étoiles"}, {"TRACKNUMBER", "3/12"},
        {"ENCODER", "Lavf59.27.100"}};
    for (const auto& [name, value] : expected) {
        if (name == "ENCODER") {
            EXPECT_EQ(tags.count(name), 1u);
            continue;
        }
        const auto [from, to] = tags.equal_range(name);
        ASSERT_EQ(std::distance(from, to), 1) << name;
        EXPECT_EQ(from->second, value) << name;
    }
    // The file type's fields are not tags.
    EXPECT_EQ(tags.count("MAJOR_BRAND"), 0u);
    EXPECT_EQ(tags.count("COMPATIBLE_BRANDS"), 0u);
}

TEST(SoundMp4DecoderTest, AFileCutShortEndsAtTheCut) {
    // With its index ahead of the sound, a file cut short still opens and plays up to the cut;
    // with its index at the end, it has none left and is refused at once.
    const Case& c = Cases()[0];
    const fs::path front = Encode("aac_faststart", Source(c.rate, c.channels),
                                  {"-c:a", "aac", "-movflags", "+faststart"});
    test::TempDir dir;
    const auto cut = [&](const fs::path& file, const std::string& name) {
        std::string bytes = test::ReadFile(file);
        bytes.resize(bytes.size() * 6 / 10);
        const fs::path path = dir.path() / name;
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    };
    auto whole = Open(front);
    ASSERT_NE(whole, nullptr);
    const auto all = ReadAll(*whole);
    auto decoder = Open(cut(front, "front.m4a"));
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->length(), kSeconds * c.rate);
    const auto some = ReadAll(*decoder);
    EXPECT_TRUE(decoder->ended());
    EXPECT_GT(some.size(), all.size() * 4 / 10);
    EXPECT_LT(some.size(), all.size() * 7 / 10);
    for (std::size_t i = 0; i < some.size(); ++i) ASSERT_EQ(some[i], all[i]) << i / 2;

    FMOD_ERRORS error = FMOD_ERR_NONE;
    EXPECT_EQ(Open(cut(Fixture(c), "end.m4a"), &error), nullptr);
    EXPECT_EQ(error, FMOD_ERR_FILE_FORMAT);
    // A file that can no longer be read (its storage gone) ends with what was read ahead, and
    // says so; a seek on it fails.
    auto gone = Open(front);
    ASSERT_NE(gone, nullptr);
    gone->FailFile();
    EXPECT_LT(ReadAll(*gone).size(), all.size() / 2);
    EXPECT_TRUE(gone->fileFailed());
    EXPECT_FALSE(gone->Seek(0));
}

TEST(SoundMp4DecoderTest, DamagedPacketsArePlayedThrough) {
    // Bytes overwritten in the middle of the sound: the packets there decode to noise or are
    // passed over, and the rest plays on to the end.
    for (const Case& c : {Cases()[0], Cases()[3]}) {
        SCOPED_TRACE(c.name);
        std::string bytes = test::ReadFile(Fixture(c));
        std::mt19937 random(11);
        for (std::size_t i = bytes.size() / 3; i < bytes.size() / 3 + 600; ++i) {
            bytes[i] = static_cast<char>(random());
        }
        test::TempDir dir;
        const fs::path path = dir.path() / "damaged.m4a";
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        auto decoder = Open(path);
        ASSERT_NE(decoder, nullptr);
        const auto all = ReadAll(*decoder);
        EXPECT_TRUE(decoder->ended());
        EXPECT_FALSE(decoder->fileFailed());
        EXPECT_GT(std::int64_t(all.size() / 2), decoder->length() - 4 * c.block);
        EXPECT_LE(std::int64_t(all.size() / 2), decoder->length());
    }
}

TEST(SoundMp4DecoderTest, NothingButAacAndAlacInMp4IsTaken) {
    test::TempDir dir;
    const auto write = [&](const std::string& name, const std::string& bytes) {
        const fs::path path = dir.path() / name;
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    };
    std::mt19937 random(7);
    std::string noise(64 * 1024, '\0');
    for (char& b : noise) b = static_cast<char>(random());
    std::string boxed = noise;
    boxed.replace(0, 12,
                  std::string("\0\0\0\x14"
                              "ftypM4A \0\0\0\0",
                              16)
                      .substr(0, 12));
    // The same file type, with a FLAC track: a codec FFmpeg decodes, but not one taken here.
    const fs::path flac =
        Encode("flac_in_mp4", Source(44100, 2), {"-c:a", "flac", "-strict", "-2"});
    std::string mp3;
    {
        const fs::path file = dir.path() / "tone.mp3";
        fixtures::MakeMp3(file, {.frames = 44100});
        mp3 = test::ReadFile(file);
    }
    const std::vector<std::pair<std::string, fs::path>> cases = {
        {"empty", write("empty.m4a", "")},
        {"noise", write("noise.m4a", noise)},
        {"noise after a file type box", write("boxed.m4a", boxed)},
        {"flac track", flac},
        {"mp3", write("tone.m4a", mp3)},
    };
    for (const auto& [what, path] : cases) {
        SCOPED_TRACE(what);
        FMOD_ERRORS error = FMOD_ERR_NONE;
        auto source = FileSource::Open(path, 0, 0, error);
        ASSERT_TRUE(source);
        EXPECT_EQ(OpenMp4(std::move(*source), error), nullptr);
        EXPECT_EQ(error, FMOD_ERR_FILE_FORMAT);
    }
}

}  // namespace
}  // namespace gyrola::device::sound

namespace gyrola::test {
namespace {

class SoundMp4StreamTest : public SoundTest {
  protected:
    void SetUp() override { Boot(SoundTestHost::Output::Clock, true, 44100); }
};

// At the file's own rate and full volume the library plays the decode bit for bit: what is heard
// is FFmpeg's decode, up to the track's length.
TEST_F(SoundMp4StreamTest, PlaysToItsEndAsFfmpegDecodesIt) {
    const auto file = device::sound::Encode("stream_aac", device::sound::Source(44100, 2),
                                            {"-c:a", "aac", "-b:a", "160k", "-metadata",
                                             "title=Ünterwegs", "-metadata", "artist=فيروز"});
    const Wav ref = device::sound::Reference(file);
    FSOUND_STREAM* stream =
        FSOUND_Stream_Open(Place(file, "song.m4a").c_str(), kPlayerStreamMode, 0, 0);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(FSOUND_Stream_GetLengthMs(stream), 3000);
    const auto fields = StreamTagFields(stream);
    EXPECT_EQ(CountOf(fields, "TITLE=Ünterwegs"), 1);
    EXPECT_EQ(CountOf(fields, "ARTIST=فيروز"), 1);

    const std::size_t start = host_->heardFrames();
    ASSERT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    Run(3500);
    const auto heard = host_->heard();
    ASSERT_GE(heard.size() / 2, start + 3 * 44100);
    std::size_t differ = 0;
    const int beside = kReferenceFloatTolerance > 0 ? 1 : 0;  // a cross build's target library
    for (std::size_t i = 0; i < 2 * 3 * 44100; ++i)
        differ += std::abs(heard[2 * start + i] - ref.samples[i]) > beside;
    EXPECT_EQ(differ, 0u);
    // Then silence.
    EXPECT_EQ(LeftRms(heard, start + 3 * 44100, heard.size() / 2), 0);
    FSOUND_Stream_Close(stream);
}

}  // namespace
}  // namespace gyrola::test
