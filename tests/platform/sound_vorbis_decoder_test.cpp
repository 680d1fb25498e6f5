// The Ogg Vorbis decoder against oggdec's decode of the same files: exact lengths, the same
// samples from the start and after any seek, chained files whose rate changes, tags in any
// script, damaged and cut files, files that are not Vorbis; and one file played through the
// whole library.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <random>

#include "sound/format_decoders.h"
#include "sound_test_support.h"
#include "support/fixture_once.h"
#include "support/read_file.h"
#include "support/wav_reader.h"
#include "tools/audio/encoder.h"
#include "tools/audio/synth.h"

namespace gyrola::test {
namespace {

namespace fs = std::filesystem;
using device::sound::Decoder;
using device::sound::FileSource;

const std::vector<std::string> kTags = {
    "TITLE=Ça ira, déjà vu",  "ARTIST=Zoë Brontë", "ARTIST=山田 花子",
    "ALBUM=日本語のアルバム", "GENRE=طرب",         "comment=أغنية عربية",
};

// Held while a fixture is looked for or made: test processes running at once make each one
// once, the others waiting, since a file replaced under an open decoder counts as removed.
class FixtureLock {
  public:
    FixtureLock() {
        const auto dir = fs::path(GYROLA_BINARY_DIR) / "fixtures" / "vorbis";
        fs::create_directories(dir);
        fd_ = ::open((dir / ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0644);
        if (fd_ < 0 || ::flock(fd_, LOCK_EX) != 0) throw std::runtime_error("cannot lock fixtures");
    }
    ~FixtureLock() { ::close(fd_); }
    FixtureLock(const FixtureLock&) = delete;
    FixtureLock& operator=(const FixtureLock&) = delete;

  private:
    int fd_;
};

// Each fixture's making must not ask for another (the lock is held).
template <typename Make>
fs::path Fixture(const std::string& name, Make make) {
    FixtureLock lock;
    return FixtureOnce("vorbis", name, make);
}

// A sweep, so that no two stretches of the file sound alike and a seek that lands elsewhere
// shows.
fs::path Encoded(const std::string& name, int rate, int channels, double seconds,
                 const std::vector<std::string>& tags = {}) {
    return Fixture(name + ".ogg", [&](const fs::path& file) {
        const auto frames = static_cast<std::int64_t>(seconds * rate);
        std::vector<std::string> command = {"oggenc", "-Q", "-q", "3"};
        for (const auto& tag : tags) command.insert(command.end(), {"-c", tag});
        command.insert(command.end(), {"-o", "{out}", "{in}"});
        fixtures::EncodeWith(fixtures::Sweep(rate, channels, frames, 200, 6000, 0.5), file, command,
                             "vorbis-tools");
    });
}

fs::path Stereo44k() {
    return Encoded("stereo_44k", 44100, 2, 8.0, kTags);
}
fs::path Mono48k() {
    return Encoded("mono_48k", 48000, 1, 3.0);
}

// Two files one after the other: a chained stream whose second link has another rate and
// layout.
fs::path Chained() {
    const std::string first = ReadFile(Stereo44k());
    const std::string second = ReadFile(Mono48k());
    return Fixture("chained.ogg", [&](const fs::path& file) {
        std::ofstream out(file, std::ios::binary);
        out << first << second;
    });
}

// oggdec's decode, as interleaved stereo (a mono file widened).
std::vector<std::int16_t> Reference(const fs::path& ogg) {
    const fs::path wav = Fixture(ogg.stem().string() + ".wav", [&](const fs::path& f) {
        fixtures::RunTool({"oggdec", "-Q", "-o", f.string(), ogg.string()}, "vorbis-tools");
    });
    const auto read = ReadWav(wav);
    if (!read) throw std::runtime_error("cannot read " + wav.string());
    if (read->channels == 2) return read->samples;
    std::vector<std::int16_t> stereo;
    for (std::int16_t s : read->samples) stereo.insert(stereo.end(), {s, s});
    return stereo;
}

// As oggdec makes a 16-bit sample of the library's float: the nearest, clipped. A value
// exactly halfway between two goes to the even one on amd64 and up elsewhere (the library's
// conversion differs by CPU), so either is taken as the same.
bool Same16(float v, std::int16_t want) {
    // The target's library on a cross build: within a step (kReferenceFloatTolerance).
    if (kReferenceFloatTolerance > 0 && std::abs(double(v * 32768.f) - want) <= 1.5) return true;
    const double scaled = double(v * 32768.f);
    const double low = std::clamp(std::floor(scaled), -32768.0, 32767.0);
    const double high = std::clamp(std::ceil(scaled), -32768.0, 32767.0);
    if (scaled - std::floor(scaled) == 0.5) return want == low || want == high;
    return want == (scaled - low < 0.5 ? low : high);
}

std::unique_ptr<Decoder> Open(const fs::path& path, FMOD_ERRORS* error = nullptr) {
    FMOD_ERRORS e = FMOD_ERR_NONE;
    auto source = FileSource::Open(path, 0, 0, e);
    if (!source) return nullptr;
    auto decoder = device::sound::OpenVorbis(std::move(*source), e);
    if (error) *error = e;
    return decoder;
}

struct Decoded {
    std::vector<float> samples;
    std::vector<std::int64_t> blockStarts;
    std::vector<int> rates;  // the decoder's rate as each block came
};

// Decodes to the end, into rooms of `roomFrames` (0: none given).
Decoded ReadAll(Decoder& decoder, std::size_t roomFrames = Decoder::kFrameSamples / 2) {
    Decoded all;
    std::vector<float> room(2 * roomFrames);
    for (int blocks = 0; blocks < 1'000'000; ++blocks) {
        const auto block = decoder.Decode(room);
        if (block.empty()) break;
        EXPECT_LE(block.size(), Decoder::kFrameSamples);
        all.blockStarts.push_back(std::int64_t(all.samples.size() / 2));
        all.rates.push_back(decoder.rate());
        all.samples.insert(all.samples.end(), block.begin(), block.end());
    }
    return all;
}

// Where the 16-bit samples of `got` first differ from `want`; -1 when they are all equal.
std::int64_t FirstDifference(std::span<const float> got, std::span<const std::int16_t> want) {
    for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
        if (!Same16(got[i], want[i])) return std::int64_t(i);
    }
    return got.size() == want.size() ? -1 : std::int64_t(std::min(got.size(), want.size()));
}

TEST(SoundVorbisDecoderTest, DecodesExactlyWhatTheReferenceDecodesAtEveryRateAndLayout) {
    const std::vector<std::tuple<fs::path, int, std::size_t>> cases = {
        {Stereo44k(), 44100, Decoder::kFrameSamples / 2},
        {Mono48k(), 48000, 0},
        {Mono48k(), 48000, 100}};
    for (const auto& [path, rate, roomFrames] : cases) {
        SCOPED_TRACE(path.filename().string() + " room " + std::to_string(roomFrames));
        const auto reference = Reference(path);
        auto decoder = Open(path);
        ASSERT_NE(decoder, nullptr);
        EXPECT_EQ(decoder->rate(), rate);
        EXPECT_EQ(decoder->length(), std::int64_t(reference.size() / 2));
        ASSERT_TRUE(decoder->Seek(0));
        const auto all = ReadAll(*decoder, roomFrames);
        EXPECT_EQ(FirstDifference(all.samples, reference), -1);
        EXPECT_TRUE(decoder->ended());
        EXPECT_FALSE(decoder->fileFailed());
        EXPECT_TRUE(decoder->Decode().empty());
    }
}

TEST(SoundVorbisDecoderTest, SeeksStartOnTheSampleThatADecodeFromTheStartGivesThere) {
    auto decoder = Open(Stereo44k());
    ASSERT_NE(decoder, nullptr);
    const auto all = ReadAll(*decoder);
    const std::int64_t length = decoder->length();
    ASSERT_EQ(std::int64_t(all.samples.size() / 2), length);
    ASSERT_GT(all.blockStarts.size(), 10u);
    const std::int64_t boundary = all.blockStarts[all.blockStarts.size() / 3];
    for (const std::int64_t frame :
         {length / 2, std::int64_t{0}, std::int64_t{1}, boundary, boundary - 1, length - 1}) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(decoder->Seek(frame));
        const auto rest = ReadAll(*decoder);
        ASSERT_EQ(std::int64_t(rest.samples.size() / 2), length - frame);
        for (std::size_t i = 0; i < rest.samples.size(); ++i) {
            ASSERT_EQ(rest.samples[i], all.samples[2 * std::size_t(frame) + i]) << i / 2;
        }
    }
    for (const std::int64_t frame : {length, length + 1000}) {
        ASSERT_TRUE(decoder->Seek(frame));
        EXPECT_TRUE(decoder->Decode().empty()) << frame;
    }
}

TEST(SoundVorbisDecoderTest, AChainedFilePlaysEveryLinkAtItsOwnRate) {
    const auto first = Reference(Stereo44k());
    const auto second = Reference(Mono48k());
    const auto firstFrames = std::int64_t(first.size() / 2);
    auto decoder = Open(Chained());
    ASSERT_NE(decoder, nullptr);
    EXPECT_EQ(decoder->rate(), 44100);
    EXPECT_EQ(decoder->length(), firstFrames + std::int64_t(second.size() / 2));
    const auto all = ReadAll(*decoder);
    ASSERT_EQ(std::int64_t(all.samples.size() / 2), decoder->length());
    // The rate changes with the first block of the second link, not a block earlier or later.
    for (std::size_t b = 0; b < all.blockStarts.size(); ++b) {
        ASSERT_EQ(all.rates[b], all.blockStarts[b] < firstFrames ? 44100 : 48000) << b;
    }
    const std::span<const float> samples(all.samples);
    EXPECT_EQ(FirstDifference(samples.first(first.size()), first), -1);
    EXPECT_EQ(FirstDifference(samples.subspan(first.size()), second), -1);
    // A seek into the second link, and back into the first.
    ASSERT_TRUE(decoder->Seek(firstFrames + 5000));
    auto block = decoder->Decode();
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(decoder->rate(), 48000);
    EXPECT_TRUE(Same16(block[0], second[2 * 5000]));
    ASSERT_TRUE(decoder->Seek(100));
    block = decoder->Decode();
    ASSERT_FALSE(block.empty());
    EXPECT_EQ(decoder->rate(), 44100);
    EXPECT_TRUE(Same16(block[1], first[2 * 100 + 1]));
}

// Three channels are left, centre, right in a Vorbis file (oggenc reorders a WAV's left,
// right, centre): a tone on the right is heard on the right only.
TEST(SoundVorbisDecoderTest, MoreChannelsAreMixedInTheirVorbisOrder) {
    const auto path = Fixture("right_of_three.ogg", [](const fs::path& file) {
        fixtures::Pcm pcm = fixtures::Tone(44100, 3, 44100, 440, 0.5);
        for (std::size_t i = 0; i < pcm.samples.size(); ++i) {
            if (i % 3 != 1) pcm.samples[i] = 0;
        }
        fixtures::EncodeWith(pcm, file, {"oggenc", "-Q", "-o", "{out}", "{in}"}, "vorbis-tools");
    });
    auto decoder = Open(path);
    ASSERT_NE(decoder, nullptr);
    const auto all = ReadAll(*decoder).samples;
    ASSERT_EQ(all.size(), 2u * 44100);
    double left = 0;
    double right = 0;
    for (std::size_t i = 0; i < all.size(); i += 2) {
        left += double(all[i]) * all[i];
        right += double(all[i + 1]) * all[i + 1];
    }
    EXPECT_GT(right, 1000.0) << left;
    EXPECT_LT(left, right * 1e-4);
}

TEST(SoundVorbisDecoderTest, TagsReadBackInAnyScriptWithTheirNamesUpperCased) {
    auto decoder = Open(Stereo44k());
    ASSERT_NE(decoder, nullptr);
    std::vector<std::string> read;
    for (const auto& tag : decoder->tags()) read.push_back(tag.name + "=" + tag.value);
    std::vector<std::string> want = kTags;
    want.back() = "COMMENT=أغنية عربية";
    // oggenc adds its own ENCODER field.
    std::erase_if(read, [](const std::string& field) { return field.starts_with("ENCODER="); });
    EXPECT_EQ(read, want);
}

TEST(SoundVorbisDecoderTest, ACutFileEndsAtTheCutAndADamagedPageIsPassedOver) {
    const std::string whole = ReadFile(Stereo44k());
    auto clean = Open(Stereo44k());
    ASSERT_NE(clean, nullptr);
    const auto full = ReadAll(*clean).samples;
    TempDir dir;
    const auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir.path() / name, std::ios::binary)
            .write(bytes.data(), std::streamsize(bytes.size()));
        return dir.path() / name;
    };

    auto cut = Open(write("cut.ogg", whole.substr(0, whole.size() * 6 / 10)));
    ASSERT_NE(cut, nullptr);
    const auto head = ReadAll(*cut).samples;
    EXPECT_EQ(std::int64_t(head.size() / 2), cut->length());
    EXPECT_GT(head.size(), full.size() / 3);
    EXPECT_LT(head.size(), full.size() * 3 / 4);
    EXPECT_TRUE(std::equal(head.begin(), head.end(), full.begin()));
    EXPECT_TRUE(cut->ended());
    EXPECT_FALSE(cut->fileFailed());

    std::string damaged = whole;
    for (std::size_t i = 0; i < 200; ++i) damaged[damaged.size() / 2 + i] ^= 0x5A;
    auto hole = Open(write("damaged.ogg", damaged));
    ASSERT_NE(hole, nullptr);
    const auto played = ReadAll(*hole).samples;
    EXPECT_TRUE(hole->ended());
    // A page or two is lost; what follows plays as in the whole file.
    EXPECT_GT(played.size(), full.size() * 8 / 10);
    EXPECT_LE(played.size(), full.size());
    const std::size_t tail = full.size() / 4;
    EXPECT_TRUE(std::equal(played.end() - tail, played.end(), full.end() - tail));
}

TEST(SoundVorbisDecoderTest, WhatIsNotVorbisIsRefusedAndAFailedFileStopsTheDecode) {
    TempDir dir;
    std::mt19937 random(7);
    std::string noise(20000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    std::string opusHead = ReadFile(Stereo44k()).substr(0, 200);
    opusHead.replace(opusHead.find("\x01vorbis"), 8, "OpusHead");
    const std::vector<std::pair<std::string, std::string>> files = {
        {"empty.ogg", ""},
        {"noise.ogg", noise},
        {"ogg_noise.ogg", "OggS" + noise},
        {"other_codec.ogg", opusHead},
        {"mp3.ogg", ReadFile(SoundFixtures().at("cbr_44k_stereo"))},
    };
    for (const auto& [name, bytes] : files) {
        std::ofstream(dir.path() / name, std::ios::binary)
            .write(bytes.data(), std::streamsize(bytes.size()));
        FMOD_ERRORS error = FMOD_ERR_NONE;
        EXPECT_EQ(Open(dir.path() / name, &error), nullptr) << name;
        EXPECT_EQ(error, FMOD_ERR_FILE_FORMAT) << name;
    }

    FMOD_ERRORS error = FMOD_ERR_NONE;
    auto source = FileSource::Open(Stereo44k(), 0, 0, error);
    ASSERT_TRUE(source);
    source->MarkFailed();
    EXPECT_EQ(device::sound::OpenVorbis(std::move(*source), error), nullptr);
    EXPECT_EQ(error, FMOD_ERR_FILE_BAD);

    auto decoder = Open(Stereo44k());
    ASSERT_NE(decoder, nullptr);
    ASSERT_FALSE(decoder->Decode().empty());
    decoder->FailFile();
    for (int i = 0; i < 1000 && !decoder->Decode().empty(); ++i) {
    }
    EXPECT_TRUE(decoder->Decode().empty());
    EXPECT_TRUE(decoder->fileFailed());
    EXPECT_FALSE(decoder->Seek(0));
}

class SoundVorbisStreamTest : public SoundTest {};

// The library at the file's own rate, so that what is heard is the decode itself.
TEST_F(SoundVorbisStreamTest, PlaysTheFileToItsEndWithItsLengthAndTags) {
    Boot(SoundTestHost::Output::Clock, true, 44100);
    const auto reference = Reference(Stereo44k());
    FSOUND_STREAM* stream =
        FSOUND_Stream_Open(Place(Stereo44k(), "sweep.ogg").c_str(), kPlayerStreamMode, 0, 0);
    ASSERT_NE(stream, nullptr) << FSOUND_GetError();
    EXPECT_EQ(FSOUND_Stream_GetLengthMs(stream), int(reference.size() / 2 * 1000 / 44100));
    const auto fields = StreamTagFields(stream);
    EXPECT_NE(std::find(fields.begin(), fields.end(), "ARTIST=山田 花子"), fields.end());
    EXPECT_NE(std::find(fields.begin(), fields.end(), "GENRE=طرب"), fields.end());
    EXPECT_NE(std::find(fields.begin(), fields.end(), kTags[0]), fields.end());

    const std::size_t start = host_->heardFrames();
    ASSERT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    Run(FSOUND_Stream_GetLengthMs(stream) + 500);
    const auto heard = host_->heard();
    ASSERT_GE(heard.size(), 2 * start + reference.size());
    // The same samples but for a rounding of a value halfway between two.
    for (std::size_t i = 0; i < reference.size(); ++i) {
        ASSERT_LE(std::abs(heard[2 * start + i] - reference[i]), 1) << i / 2;
    }
    EXPECT_LT(LeftRms(heard, start + reference.size() / 2, heard.size() / 2), 1);
    FSOUND_Stream_Close(stream);
}

}  // namespace
}  // namespace gyrola::test
