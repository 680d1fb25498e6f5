// The FLAC decoder, native and in Ogg, against the flac tool's own decode of the same files:
// exact lengths, the same samples bit for bit, sample-exact seeks, tags, damaged and cut files,
// and the files it must refuse; then one file played through the whole library.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>

#include "sound/decoder.h"
#include "sound/format_decoders.h"
#include "sound_test_support.h"
#include "support/fixture_once.h"
#include "support/read_file.h"
#include "support/temp_dir.h"
#include "tools/audio/encoder.h"
#include "tools/audio/id3_writer.h"
#include "tools/audio/synth.h"

namespace gyrola::device::sound {
namespace {

namespace fs = std::filesystem;

constexpr int kBlock = 4096;  // the encoder's block size, asked for: a frame boundary is known

const std::vector<std::string> kTags = {"TITLE=Café Müller, déjà vu", "ARTIST=山田花子",
                                        "ARTIST=فيروز", "album=Ñandú über alles"};

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// Encodes with flac, in Ogg when asked, with the given extra arguments.
void Encode(const fixtures::Pcm& pcm, const fs::path& out, bool ogg,
            const std::vector<std::string>& extra = {}) {
    std::vector<std::string> command = {"flac", "-s", "-f", "-b", std::to_string(kBlock)};
    if (ogg) command.push_back("--ogg");
    command.insert(command.end(), extra.begin(), extra.end());
    command.insert(command.end(), {"-o", "{out}", "{in}"});
    fixtures::EncodeWith(pcm, out, command, "flac");
}

// A 24-bit rising tone whose lowest eight bits are busy too: samples no 16-bit path keeps.
void Encode24(const fs::path& out, int rate, int channels, std::int64_t frames) {
    const fixtures::Pcm tone = fixtures::Sweep(rate, channels, frames, 200, 5000, 0.7);
    std::string raw;
    for (std::size_t i = 0; i < tone.samples.size(); ++i) {
        const std::int32_t v = tone.samples[i] * 256 + static_cast<std::int32_t>(i * 37 % 256);
        for (int b = 0; b < 3; ++b) raw.push_back(static_cast<char>((v >> (8 * b)) & 0xFF));
    }
    const fs::path in = out.string() + ".raw";
    WriteBytes(in, raw);
    fixtures::RunTool(
        {"flac", "-s", "-f", "-b", std::to_string(kBlock), "--force-raw-format", "--endian=little",
         "--sign=signed", "--bps=24", "--channels=" + std::to_string(channels),
         "--sample-rate=" + std::to_string(rate), "-o", out.string(), in.string()},
        "flac");
    fs::remove(in);
}

struct Fixture {
    std::string name;
    int rate;
    int channels;
    int bits;
    std::int64_t frames;
    bool ogg = false;
};

// Odd lengths, so that the last frame is a short one.
const std::vector<Fixture> kFixtures = {
    {"stereo_44k_16.flac", 44100, 2, 16, 3 * 44100 + 777},
    {"mono_48k_16.flac", 48000, 1, 16, 2 * 48000 + 5},
    {"stereo_48k_24.flac", 48000, 2, 24, 2 * 48000 + 1234},
    {"stereo_44k_16.oga", 44100, 2, 16, 3 * 44100 + 777, true},
    {"mono_48k_24.oga", 48000, 1, 24, 48000 + 99, true},
};

fs::path Make(const Fixture& f) {
    return test::FixtureOnce("flac", f.name, [&](const fs::path& path) {
        if (f.bits == 24) {
            const fs::path native = path.string() + ".flac";
            Encode24(f.ogg ? native : path, f.rate, f.channels, f.frames);
            if (!f.ogg) return;
            // flac re-encodes a FLAC file given to it, here into Ogg.
            fixtures::RunTool({"flac", "-s", "-f", "--ogg", "-b", std::to_string(kBlock), "-o",
                               path.string(), native.string()},
                              "flac");
            fs::remove(native);
            return;
        }
        Encode(fixtures::Sweep(f.rate, f.channels, f.frames, 100, 8000, 0.8), path, f.ogg);
    });
}

fs::path Tagged() {
    return test::FixtureOnce("flac", "tagged.flac", [](const fs::path& path) {
        std::vector<std::string> tags;
        for (const auto& t : kTags) tags.insert(tags.end(), {"-T", t});
        Encode(fixtures::Tone(44100, 2, 44100, 440, 0.5), path, false, tags);
    });
}

// The flac tool's decode of `file`: raw little-endian samples of its own width, read back as
// integers, interleaved.
std::vector<std::int32_t> Reference(const fs::path& file, int bits, bool ogg) {
    test::TempDir dir;
    const fs::path raw = dir.path() / "out.raw";
    std::vector<std::string> command = {"flac", "-s", "-d", "-f"};
    if (ogg) command.push_back("--ogg");
    command.insert(command.end(), {"--force-raw-format", "--endian=little", "--sign=signed", "-o",
                                   raw.string(), file.string()});
    fixtures::RunTool(command, "flac");
    const std::string bytes = test::ReadFile(raw);
    const int width = bits / 8;
    std::vector<std::int32_t> samples(bytes.size() / static_cast<std::size_t>(width));
    for (std::size_t i = 0; i < samples.size(); ++i) {
        std::uint32_t v = 0;
        for (int b = 0; b < width; ++b) {
            v |= std::uint32_t(static_cast<unsigned char>(bytes[i * width + b])) << (8 * b);
        }
        const int unused = 32 - bits;  // sign-extends the sample from its width
        samples[i] = static_cast<std::int32_t>(v << unused) >> unused;
    }
    return samples;
}

std::unique_ptr<Decoder> Open(const fs::path& path, FMOD_ERRORS* errorOut = nullptr) {
    FMOD_ERRORS error = FMOD_ERR_NONE;
    auto source = FileSource::Open(path, 0, 0, error);
    if (!source) return nullptr;
    auto decoder = OpenDecoder(std::move(*source), Formats::kAll, error);
    if (errorOut) *errorOut = error;
    return decoder;
}

// Decodes from where the decoder stands to its end, as integers of `bits` bits, stereo.
std::vector<std::int32_t> DecodeOn(Decoder& decoder, int bits) {
    const double scale = std::ldexp(1.0, bits - 1);
    std::vector<float> room(Decoder::kFrameSamples);
    std::vector<std::int32_t> all;
    for (auto block = decoder.Decode(room); !block.empty(); block = decoder.Decode(room)) {
        for (float v : block) all.push_back(static_cast<std::int32_t>(std::lround(v * scale)));
    }
    return all;
}

// The reference widened to stereo, as the decoder gives mono.
std::vector<std::int32_t> Stereo(const std::vector<std::int32_t>& samples, int channels) {
    if (channels == 2) return samples;
    std::vector<std::int32_t> wide;
    for (std::int32_t v : samples) wide.insert(wide.end(), {v, v});
    return wide;
}

// The first frame where two decodes differ, for a message that says where.
std::string FirstDifference(const std::vector<std::int32_t>& a, const std::vector<std::int32_t>& b,
                            std::size_t offset = 0) {
    for (std::size_t i = 0; i < std::min(a.size(), b.size() - offset); ++i) {
        if (a[i] != b[offset + i]) {
            return "frame " + std::to_string((offset + i) / 2) + ": " + std::to_string(a[i]) +
                   " != " + std::to_string(b[offset + i]);
        }
    }
    return "none";
}

TEST(SoundFlacDecoderTest, DecodesAndSeeksExactlyAsTheReferenceDecoder) {
    for (const Fixture& f : kFixtures) {
        SCOPED_TRACE(f.name);
        const fs::path path = Make(f);
        const auto expected = Stereo(Reference(path, f.bits, f.ogg), f.channels);
        ASSERT_EQ(expected.size(), 2u * f.frames);
        auto decoder = Open(path);
        ASSERT_NE(decoder, nullptr);
        EXPECT_EQ(decoder->rate(), f.rate);
        EXPECT_EQ(decoder->length(), f.frames);
        ASSERT_TRUE(decoder->Seek(0));
        const auto all = DecodeOn(*decoder, f.bits);
        ASSERT_EQ(all.size(), expected.size());
        EXPECT_TRUE(all == expected) << FirstDifference(all, expected);
        EXPECT_TRUE(decoder->ended());
        // Each seek decodes on to the end with the very samples a decode from 0 has there.
        for (const std::int64_t frame : {f.frames / 2, std::int64_t{1}, std::int64_t{kBlock},
                                         std::int64_t{kBlock - 1}, f.frames - 1, std::int64_t{0}}) {
            ASSERT_TRUE(decoder->Seek(frame)) << frame;
            const auto rest = DecodeOn(*decoder, f.bits);
            ASSERT_EQ(rest.size(), expected.size() - 2 * frame) << frame;
            EXPECT_TRUE(std::equal(rest.begin(), rest.end(), expected.begin() + 2 * frame))
                << "after a seek to " << frame << ": "
                << FirstDifference(rest, expected, 2 * frame);
        }
        for (const std::int64_t frame : {f.frames, f.frames + 100}) {
            ASSERT_TRUE(decoder->Seek(frame));
            EXPECT_TRUE(decoder->Decode().empty()) << frame;
        }
    }
}

// Files as other programs leave them: one written where the encoder could not go back to fill
// in its length, and one that a tagger put an ID3v2 tag before.
TEST(SoundFlacDecoderTest, AnUnknownLengthIsCountedAndATagBeforeTheStreamIsSkipped) {
    const Fixture& f = kFixtures[0];
    const std::string bytes = test::ReadFile(Make(f));
    const auto expected = Reference(Make(f), f.bits, false);
    test::TempDir dir;
    // The 36-bit sample count of the stream information starts in the low half of its 14th
    // byte, after "fLaC" and the block's 4-byte header.
    std::string unknown = bytes;
    unknown[8 + 13] = static_cast<char>(unknown[8 + 13] & 0xF0);
    for (int i = 14; i < 18; ++i) unknown[8 + i] = 0;
    const auto tag = fixtures::Id3v23Tag({.title = "Before the stream"}, 3000);
    const std::string tagged = std::string(tag.begin(), tag.end()) + bytes;
    for (const auto& [name, file] : {std::pair{"unknown.flac", unknown}, {"id3.flac", tagged}}) {
        SCOPED_TRACE(name);
        WriteBytes(dir.path() / name, file);
        auto decoder = Open(dir.path() / name);
        ASSERT_NE(decoder, nullptr);
        EXPECT_EQ(decoder->length(), f.frames);
        // Only the file without a length is read through at open, to count it.
        EXPECT_EQ(decoder->bytesRead() > std::int64_t(file.size() / 2), file == unknown);
        const auto all = DecodeOn(*decoder, f.bits);
        EXPECT_TRUE(all == expected) << FirstDifference(all, expected);
        for (const std::int64_t frame : {f.frames / 3, std::int64_t{kBlock}, f.frames - 1}) {
            ASSERT_TRUE(decoder->Seek(frame));
            const auto rest = DecodeOn(*decoder, f.bits);
            ASSERT_EQ(rest.size(), expected.size() - 2 * frame) << frame;
            EXPECT_TRUE(std::equal(rest.begin(), rest.end(), expected.begin() + 2 * frame))
                << frame;
        }
    }
}

TEST(SoundFlacDecoderTest, VorbisCommentsAreTheTags) {
    auto decoder = Open(Tagged());
    ASSERT_NE(decoder, nullptr);
    std::vector<std::string> fields;
    for (const TagField& t : decoder->tags()) fields.push_back(t.name + "=" + t.value);
    EXPECT_EQ(fields,
              (std::vector<std::string>{kTags[0], kTags[1], kTags[2], "ALBUM=Ñandú über alles"}));
}

// A frame's header in this encoder's files: the sync code, four bytes (block size and rate by
// their codes, channels and sample size, a frame number below 128), and their CRC-8, which the
// same two bytes within a frame's samples seldom have.
bool IsFrameHeader(const std::string& bytes, std::size_t at) {
    if (at + 6 > bytes.size()) return false;
    std::uint8_t crc = 0;
    for (std::size_t i = at; i < at + 5; ++i) {
        crc ^= static_cast<std::uint8_t>(bytes[i]);
        for (int bit = 0; bit < 8; ++bit) {
            crc = static_cast<std::uint8_t>((crc & 0x80) ? (crc << 1) ^ 0x07 : crc << 1);
        }
    }
    return crc == static_cast<std::uint8_t>(bytes[at + 5]);
}

TEST(SoundFlacDecoderTest, DamagedFramesPlayAsSilenceAndACutFileEndsWhereItWasCut) {
    const Fixture& f = kFixtures[0];
    const std::string bytes = test::ReadFile(Make(f));
    const auto expected = Reference(Make(f), f.bits, false);
    test::TempDir dir;

    // Damage in a frame's samples, and in a frame's header, which hides the whole frame: each
    // plays as blocks of silence, and the rest as the reference decodes it.
    const std::size_t middle = bytes.size() / 2;
    std::size_t header = middle;
    while ((header = bytes.find("\xFF\xF8", header + 1)) != std::string::npos &&
           !IsFrameHeader(bytes, header)) {
    }
    ASSERT_NE(header, std::string::npos);
    for (const auto& [from, count] : {std::pair{middle, std::size_t{64}}, {header + 2, 2}}) {
        SCOPED_TRACE(from == middle ? "samples" : "header");
        std::string damaged = bytes;
        for (std::size_t i = from; i < from + count; ++i)
            damaged[i] = static_cast<char>(~damaged[i]);
        WriteBytes(dir.path() / "damaged.flac", damaged);
        auto decoder = Open(dir.path() / "damaged.flac");
        ASSERT_NE(decoder, nullptr);
        const auto all = DecodeOn(*decoder, f.bits);
        EXPECT_FALSE(decoder->fileFailed());
        ASSERT_EQ(all.size(), expected.size());
        std::vector<std::size_t> silentBlocks;
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (all[i] == expected[i]) continue;
            const std::size_t block = i / (2 * kBlock);
            if (silentBlocks.empty() || silentBlocks.back() != block) silentBlocks.push_back(block);
        }
        // libFLAC may lose the frame after the damaged one too, while it finds its way back.
        ASSERT_GE(silentBlocks.size(), 1u);
        ASSERT_LE(silentBlocks.size(), 2u);
        EXPECT_EQ(silentBlocks.back() - silentBlocks.front(), silentBlocks.size() - 1);
        const auto silence = all.begin() + std::ptrdiff_t(silentBlocks.front() * 2 * kBlock);
        EXPECT_TRUE(std::all_of(silence, silence + std::ptrdiff_t(silentBlocks.size() * 2 * kBlock),
                                [](std::int32_t v) { return v == 0; }));
    }

    WriteBytes(dir.path() / "cut.flac", bytes.substr(0, bytes.size() * 6 / 10));
    auto cut = Open(dir.path() / "cut.flac");
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(cut->length(), f.frames);  // as the stream information says
    const auto played = DecodeOn(*cut, f.bits);
    EXPECT_TRUE(cut->ended());
    EXPECT_NEAR(double(played.size()) / expected.size(), 0.6, 0.05);
    EXPECT_TRUE(std::equal(played.begin(), played.end(), expected.begin()));
    // A seek past the cut finds nothing to play, and ends.
    ASSERT_TRUE(cut->Seek(f.frames * 9 / 10));
    EXPECT_TRUE(DecodeOn(*cut, f.bits).empty());
}

// Six channels in the order FLAC keeps them (L R C LFE, then the back pair), each sounding
// alone: where it is heard says the order was read right.
TEST(SoundFlacDecoderTest, MoreChannelsAreMixedToStereoInFlacsOrder) {
    constexpr int kChannels = 6;
    constexpr std::int64_t kFrames = 4800;
    const fixtures::Pcm tone = fixtures::Tone(48000, 1, kFrames, 500, 0.5);
    test::TempDir dir;
    // The side each channel alone is heard on: left, right, both alike, or neither (the LFE).
    const std::vector<std::pair<int, std::string>> cases = {{0, "L"}, {1, "R"}, {2, "LR"},
                                                            {3, ""},  {4, "L"}, {5, "R"}};
    for (const auto& [channel, sides] : cases) {
        SCOPED_TRACE(channel);
        fixtures::Pcm pcm{48000, kChannels, std::vector<std::int16_t>(kFrames * kChannels)};
        for (std::int64_t i = 0; i < kFrames; ++i)
            pcm.samples[i * kChannels + channel] = tone.samples[i];
        const fs::path path = dir.path() / "six.flac";
        Encode(pcm, path, false, {"--channel-map=none"});
        auto decoder = Open(path);
        ASSERT_NE(decoder, nullptr);
        const auto all = DecodeOn(*decoder, 16);
        ASSERT_EQ(all.size(), 2u * kFrames);
        double left = 0;
        double right = 0;
        for (std::size_t i = 0; i < all.size(); i += 2) {
            left = std::max(left, std::abs(double(all[i])));
            right = std::max(right, std::abs(double(all[i + 1])));
        }
        EXPECT_EQ(left > 1000, sides.find('L') != std::string::npos) << left;
        EXPECT_EQ(right > 1000, sides.find('R') != std::string::npos) << right;
        if (sides == "LR") {
            EXPECT_EQ(left, right);
        }
    }
}

TEST(SoundFlacDecoderTest, FilesThatHoldNoFlacAreRefused) {
    test::TempDir dir;
    std::mt19937 random(7);
    std::string noise(20000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    const std::string mp3 = test::ReadFile(test::SoundFixtures().at("cbr_44k_stereo"));
    const std::string head = test::ReadFile(Make(kFixtures[0])).substr(0, 42);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"noise", noise},
        {"mp3", mp3},
        {"magic then noise", "fLaC" + noise},
        {"stream information only", head},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        WriteBytes(dir.path() / "file", bytes);
        for (const bool ogg : {false, true}) {
            FMOD_ERRORS error = FMOD_ERR_NONE;
            auto source = FileSource::Open(dir.path() / "file", 0, 0, error);
            ASSERT_TRUE(source);
            auto decoder = OpenFlac(std::move(*source), ogg, error);
            EXPECT_EQ(decoder, nullptr) << ogg;
            EXPECT_EQ(error, FMOD_ERR_FILE_FORMAT) << ogg;
        }
    }
}

}  // namespace
}  // namespace gyrola::device::sound

namespace gyrola::test {
namespace {

constexpr int kRate = 44100;

// Played at the file's own rate, the library passes the decoder's samples through untouched.
class SoundFlacPlayTest : public SoundTest {
  protected:
    void SetUp() override { Boot(SoundTestHost::Output::Clock, true, kRate); }
};

TEST_F(SoundFlacPlayTest, AFlacFilePlaysThroughTheLibraryAsTheReferenceDecodesIt) {
    FSOUND_STREAM* stream = FSOUND_Stream_Open(
        Place(device::sound::Make(device::sound::kFixtures[0]), "track.flac").c_str(),
        kPlayerStreamMode, 0, 0);
    ASSERT_NE(stream, nullptr);
    const std::int64_t frames = device::sound::kFixtures[0].frames;
    EXPECT_EQ(FSOUND_Stream_GetLengthMs(stream), frames * 1000 / kRate);
    int count = 0;
    ASSERT_TRUE(FSOUND_Stream_GetNumTagFields(stream, &count));
    EXPECT_EQ(count, 0);
    FSOUND_Stream_Close(stream);

    stream = FSOUND_Stream_Open(Place(device::sound::Tagged(), "tagged.flac").c_str(),
                                kPlayerStreamMode, 0, 0);
    ASSERT_TRUE(FSOUND_Stream_GetNumTagFields(stream, &count));
    ASSERT_EQ(count, 4);
    FSOUND_TAGFIELD_TYPE type{};
    const char* name = nullptr;
    const void* value = nullptr;
    int length = 0;
    ASSERT_TRUE(FSOUND_Stream_GetTagField(stream, 2, &type, &name, &value, &length));
    EXPECT_EQ(type, FSOUND_TAGFIELD_VORBISCOMMENT);
    EXPECT_STREQ(name, "ARTIST");
    EXPECT_EQ(std::string(static_cast<const char*>(value), std::size_t(length)), "فيروز");
    FSOUND_Stream_Close(stream);

    stream = FSOUND_Stream_Open(
        Place(device::sound::Make(device::sound::kFixtures[0]), "track.flac").c_str(),
        kPlayerStreamMode, 0, 0);
    ASSERT_NE(stream, nullptr);
    const std::size_t start = host_->heardFrames();
    ASSERT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    Run(static_cast<std::uint32_t>(frames * 1000 / kRate + 500));
    const auto heard = host_->heard();
    const auto expected =
        device::sound::Reference(device::sound::Make(device::sound::kFixtures[0]), 16, false);
    ASSERT_GE(heard.size(), 2 * start + expected.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
        differing += heard[2 * start + i] != expected[i];
    EXPECT_EQ(differing, 0u);
    EXPECT_LT(LeftRms(heard, start + std::size_t(frames), heard.size() / 2), 1);
}

}  // namespace
}  // namespace gyrola::test
