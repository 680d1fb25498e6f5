// The Opus decoder against opusdec, the format's own decoder: the same samples over the whole
// file, the same length, seeks that land on the sample, the file's tags in any script,
// damaged and foreign files, and the whole library playing a file bit-exact to opusdec's
// 16-bit output.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>

#include "sound/format_decoders.h"
#include "sound_test_support.h"
#include "support/fixture_once.h"
#include "support/read_file.h"
#include "support/wav_reader.h"
#include "tools/audio/encoder.h"
#include "tools/audio/synth.h"

namespace gyrola::device::sound {
namespace {

constexpr int kOpusRate = 48000;

struct Source {
    std::string name;
    int rate;
    int channels;
};

// Mono and stereo, from sources at 44.1 and 48 kHz (Opus itself always runs at 48).
const std::vector<Source> kSources = {{"stereo_48k", 48000, 2},
                                      {"mono_48k", 48000, 1},
                                      {"stereo_44k", 44100, 2},
                                      {"mono_44k", 44100, 1}};

// Four seconds of plucks, bells and a bass, panned apart so that the two sides differ.
fixtures::Pcm Music(int rate, int channels) {
    fixtures::Synth synth(rate, 4.0, 7);
    synth.Note(fixtures::Instrument::Pluck, 0.0, 1.5, fixtures::NoteHz(64), 0.8, -0.7);
    synth.Note(fixtures::Instrument::Bell, 0.5, 2.0, fixtures::NoteHz(76), 0.6, 0.8);
    synth.Note(fixtures::Instrument::Bass, 1.0, 2.5, fixtures::NoteHz(40), 0.9, 0.0);
    synth.Note(fixtures::Instrument::Hat, 2.5, 0.1, 0, 0.5, 0.4);
    synth.Note(fixtures::Instrument::Lead, 2.0, 1.8, fixtures::NoteHz(69), 0.5, -0.3);
    return synth.Render(channels, 0.8);
}

// Latin, Japanese and Arabic texts, two artists, and a field of the file's own.
const std::vector<TagField> kTags = {
    {"TITLE", "Café déjà vu — Ærø"}, {"ARTIST", "宇多田ヒカル"}, {"ARTIST", "فيروز"},
    {"ALBUM", "ألبوم الصيف"},        {"GENRE", "Électronique"},  {"COMPOSER", "Dvořák"}};

std::filesystem::path Encoded(const Source& source) {
    return test::FixtureOnce("opus", source.name + ".opus", [&](const std::filesystem::path& out) {
        std::vector<std::string> command = {"opusenc", "--quiet"};
        for (const auto& [name, value] : kTags) {
            const std::string option = name == "COMPOSER" ? "--comment" : "--" + name;
            for (auto& c : command.emplace_back(option)) c = static_cast<char>(std::tolower(c));
            command.push_back(name == "COMPOSER" ? name + "=" + value : value);
        }
        command.insert(command.end(), {"{in}", "{out}"});
        fixtures::EncodeWith(Music(source.rate, source.channels), out, command, "opus-tools");
    });
}

// opusdec's own decode at 48 kHz, as 32-bit floats, mono widened to both sides.
std::vector<float> ReferenceFloats(const Source& source) {
    const auto raw =
        test::FixtureOnce("opus", source.name + ".f32", [&](const std::filesystem::path& out) {
            fixtures::RunTool({"opusdec", "--quiet", "--rate", "48000", "--float",
                               Encoded(source).string(), out.string()},
                              "opus-tools");
        });
    const std::string bytes = test::ReadFile(raw);
    std::vector<float> decoded(bytes.size() / sizeof(float));
    std::memcpy(decoded.data(), bytes.data(), decoded.size() * sizeof(float));
    if (source.channels == 2) return decoded;
    std::vector<float> stereo;
    for (float v : decoded) stereo.insert(stereo.end(), {v, v});
    return stereo;
}

std::unique_ptr<Decoder> Open(const std::filesystem::path& path, FMOD_ERRORS& error) {
    auto source = FileSource::Open(path, 0, 0, error);
    if (!source) return nullptr;
    return OpenDecoder(std::move(*source), Formats::kAll, error);
}

std::unique_ptr<Decoder> Open(const std::filesystem::path& path) {
    FMOD_ERRORS error = FMOD_ERR_NONE;
    return Open(path, error);
}

std::vector<float> ReadAll(Decoder& decoder) {
    std::vector<float> all;
    std::vector<float> room(Decoder::kFrameSamples);
    for (auto block = decoder.Decode(room); !block.empty(); block = decoder.Decode(room)) {
        all.insert(all.end(), block.begin(), block.end());
    }
    return all;
}

// The first sample where two decodes differ, as "frame N: a != b"; empty when none does.
std::string FirstDifference(std::span<const float> got, std::span<const float> want,
                            std::int64_t firstFrame = 0) {
    for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
        if (std::memcmp(&got[i], &want[i], sizeof(float)) != 0 &&
            !(std::fabs(got[i] - want[i]) <= test::kReferenceFloatTolerance)) {
            return "frame " + std::to_string(firstFrame + std::int64_t(i / 2)) + ": " +
                   std::to_string(got[i]) + " != " + std::to_string(want[i]);
        }
    }
    return got.size() == want.size() ? "" : "sizes differ";
}

TEST(SoundOpusDecoderTest, DecodesWhatOpusdecDecodesSampleForSample) {
    for (const Source& source : kSources) {
        SCOPED_TRACE(source.name);
        const auto want = ReferenceFloats(source);
        auto decoder = Open(Encoded(source));
        ASSERT_NE(decoder, nullptr);
        EXPECT_EQ(decoder->rate(), kOpusRate);
        // The encoder's pre-skip and end padding are gone: the source's own duration.
        EXPECT_EQ(decoder->length(), std::int64_t(want.size() / 2));
        EXPECT_NEAR(double(decoder->length()) / kOpusRate, 4.0, 1.0 / source.rate);
        const auto got = ReadAll(*decoder);
        EXPECT_TRUE(decoder->ended());
        EXPECT_FALSE(decoder->fileFailed());
        EXPECT_EQ(FirstDifference(got, want), "");
        // Decoded without a room, into the decoder's own buffer, it is the same.
        ASSERT_TRUE(decoder->Seek(0));
        std::vector<float> own;
        for (auto block = decoder->Decode(); !block.empty(); block = decoder->Decode()) {
            own.insert(own.end(), block.begin(), block.end());
        }
        EXPECT_EQ(FirstDifference(own, want), "");
    }
}

TEST(SoundOpusDecoderTest, SeeksLandOnTheSampleOfTheWholeDecode) {
    for (const Source& source : {kSources[0], kSources[3]}) {
        SCOPED_TRACE(source.name);
        const auto want = ReferenceFloats(source);
        auto decoder = Open(Encoded(source));
        ASSERT_NE(decoder, nullptr);
        const std::int64_t length = decoder->length();
        // The start, one in, the middle, a 20 ms packet's boundary, the last frame, in an order
        // that goes back as well as forward.
        for (const std::int64_t frame : {length / 2, std::int64_t{1}, std::int64_t{960 * 120},
                                         length - 1, std::int64_t{0}, std::int64_t{960 * 37}}) {
            SCOPED_TRACE(frame);
            ASSERT_TRUE(decoder->Seek(frame));
            std::vector<float> got;
            std::vector<float> room(Decoder::kFrameSamples);
            while (got.size() < 2 * 4096) {
                const auto block = decoder->Decode(room);
                if (block.empty()) break;
                got.insert(got.end(), block.begin(), block.end());
            }
            const auto from = std::span(want).subspan(2 * std::size_t(frame));
            ASSERT_GE(got.size(), std::min<std::size_t>(from.size(), 2 * 4096));
            got.resize(std::min({got.size(), from.size(), std::size_t{2 * 4096}}));
            EXPECT_EQ(FirstDifference(got, from.first(got.size()), frame), "");
        }
        // At or past the end there is nothing more.
        for (const std::int64_t frame : {length, length + 5000}) {
            ASSERT_TRUE(decoder->Seek(frame));
            EXPECT_TRUE(decoder->Decode().empty());
            EXPECT_TRUE(decoder->ended());
        }
    }
}

TEST(SoundOpusDecoderTest, TagsAreTheFilesOwnInEveryScript) {
    auto decoder = Open(Encoded(kSources[0]));
    ASSERT_NE(decoder, nullptr);
    std::vector<TagField> got;
    // opusenc adds the encoder's own fields beside those given.
    for (const TagField& tag : decoder->tags()) {
        if (tag.name != "ENCODER" && tag.name != "ENCODER_OPTIONS") got.push_back(tag);
    }
    ASSERT_EQ(got.size(), kTags.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].name, kTags[i].name) << i;
        EXPECT_EQ(got[i].value, kTags[i].value) << i;
    }
}

TEST(SoundOpusDecoderTest, ACutFileEndsWhereItsDataEnds) {
    test::TempDir dir;
    const auto want = ReferenceFloats(kSources[0]);
    std::string bytes = test::ReadFile(Encoded(kSources[0]));
    bytes.resize(bytes.size() * 6 / 10);
    const auto cut = dir.path() / "cut.opus";
    std::ofstream(cut, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    auto decoder = Open(cut);
    ASSERT_NE(decoder, nullptr);
    const auto got = ReadAll(*decoder);
    EXPECT_TRUE(decoder->ended());
    // Everything up to the last whole page, as the whole file has it there.
    EXPECT_EQ(std::int64_t(got.size() / 2), decoder->length());
    EXPECT_GT(got.size(), want.size() * 4 / 10);
    EXPECT_LT(got.size(), want.size() * 7 / 10);
    EXPECT_EQ(FirstDifference(got, std::span(want).first(got.size())), "");
}

TEST(SoundOpusDecoderTest, WhatIsNotOggOpusIsRefused) {
    test::TempDir dir;
    const auto write = [&](const std::string& name, const std::string& bytes) {
        const auto path = dir.path() / name;
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    };
    std::mt19937 random(3);
    std::string noise(20000, '\0');
    for (char& c : noise) c = static_cast<char>(random());
    const auto vorbis = dir.path() / "tone.ogg";
    fixtures::EncodeWith(fixtures::Tone(44100, 2, 44100, 440, 0.5), vorbis,
                         {"oggenc", "--quiet", "-o", "{out}", "{in}"}, "vorbis-tools");
    // An Opus stream's first page and nothing after it: no tags, no audio.
    const std::string opus = test::ReadFile(Encoded(kSources[1]));
    const std::size_t firstPage = 27 + std::uint8_t(opus[26]) + std::uint8_t(opus[27]);
    for (const auto& path : {write("empty.opus", ""), write("noise.opus", noise), vorbis,
                             write("head.opus", opus.substr(0, firstPage))}) {
        SCOPED_TRACE(path.filename().string());
        FMOD_ERRORS error = FMOD_ERR_NONE;
        auto source = FileSource::Open(path, 0, 0, error);
        ASSERT_TRUE(source);
        EXPECT_EQ(OpenOpus(std::move(*source), error), nullptr);
        EXPECT_EQ(error, FMOD_ERR_FILE_FORMAT);
    }
}

// The whole library at a mix rate of 48 kHz, so that nothing is resampled: the headless
// output's 16-bit WAV holds opusdec's own undithered 16-bit decode, sample for sample (one
// voice at full volume is converted without dither, rounded to the nearest step as opusdec
// rounds), between silence before the start and after the end.
TEST(SoundOpusDecoderTest, PlaysThroughTheLibraryBitExactToOpusdec) {
    for (const Source& source : {kSources[0], kSources[3]}) {
        SCOPED_TRACE(source.name);
        const auto reference = test::FixtureOnce(
            "opus", source.name + ".s16.wav", [&](const std::filesystem::path& out) {
                fixtures::RunTool({"opusdec", "--quiet", "--rate", "48000", "--no-dither",
                                   "--force-wav", Encoded(source).string(), out.string()},
                                  "opus-tools");
            });
        const auto want = test::ReadWav(reference);
        ASSERT_TRUE(want);
        ASSERT_EQ(want->rate, kOpusRate);
        ASSERT_EQ(want->channels, source.channels);
        const std::size_t frames = want->samples.size() / std::size_t(source.channels);
        test::TempDir out;
        const auto wav = out.path() / "heard.wav";
        int ends = 0;
        {
            test::TestDevice device([&](Options& options) {
                options.audioOut = wav;
                options.mixRate = kOpusRate;
            });
            ASSERT_TRUE(FSOUND_SetBufferSize(200));
            ASSERT_TRUE(FSOUND_Init(test::kPlayerMixRate, 48, FSOUND_INIT_GLOBALFOCUS));
            std::filesystem::copy_file(Encoded(source), device.storage() / "track.opus");
            auto& clock = device.device().clock;
            clock.Sleep(100);
            FSOUND_STREAM* stream =
                FSOUND_Stream_Open("\\track.opus", test::kPlayerStreamMode, 0, 0);
            ASSERT_NE(stream, nullptr);
            EXPECT_EQ(FSOUND_Stream_GetLengthMs(stream), int(frames * 1000 / kOpusRate));
            const auto fields = test::StreamTagFields(stream);
            for (const TagField& tag : kTags) {
                EXPECT_EQ(test::CountOf(fields, tag.name + "=" + tag.value), 1);
            }
            FSOUND_Stream_SetEndCallback(
                stream,
                [](FSOUND_STREAM*, void*, int, void* count) -> signed char {
                    ++*static_cast<int*>(count);
                    return 1;
                },
                &ends);
            ASSERT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
            const auto due = clock.NextDeadline();
            ASSERT_TRUE(due);
            clock.AdvanceTo(*due);
            clock.Sleep(test::kEndLeadMs + 200);
            EXPECT_EQ(FSOUND_Stream_GetTime(stream), int(frames * 1000 / kOpusRate));
            EXPECT_TRUE(FSOUND_Stream_Close(stream));
        }
        EXPECT_EQ(ends, 1);
        const auto heard = test::ReadWav(wav);
        ASSERT_TRUE(heard);
        EXPECT_EQ(heard->rate, kOpusRate);
        const auto& samples = heard->samples;
        // Where the track starts: the device ran 100 ms before it played.
        const std::size_t start = std::size_t(kOpusRate) / 10;
        ASSERT_GE(samples.size(), 2 * (start + frames));
        EXPECT_TRUE(std::all_of(samples.begin(), samples.begin() + long(2 * start),
                                [](std::int16_t v) { return v == 0; }));
        std::size_t differ = 0;
        std::size_t first = frames;
        for (std::size_t i = 0; i < frames; ++i) {
            for (int side = 0; side < 2; ++side) {
                const std::int16_t w = want->samples[i * std::size_t(source.channels) +
                                                     std::size_t(side % source.channels)];
                // A cross build's target library: within a step (kReferenceFloatTolerance).
                const int beside = test::kReferenceFloatTolerance > 0 ? 1 : 0;
                if (std::abs(samples[2 * (start + i) + std::size_t(side)] - w) > beside) {
                    ++differ;
                    first = std::min(first, i);
                }
            }
        }
        EXPECT_EQ(differ, 0u) << "first at frame " << first;
        EXPECT_TRUE(std::all_of(samples.begin() + long(2 * (start + frames)), samples.end(),
                                [](std::int16_t v) { return v == 0; }));
    }
}

}  // namespace
}  // namespace gyrola::device::sound
