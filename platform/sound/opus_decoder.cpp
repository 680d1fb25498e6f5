// Ogg Opus decoded by libopusfile, always at 48 kHz: the exact length from the last granule
// position (pre-skip and end trimming applied by the library), the header's output gain
// applied, every channel layout mixed to stereo by the library's own downmix, and seeks that
// land on the sample.
#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <string_view>

#include "sound/format_decoders.h"
#include "sound/opus_library.h"

namespace gyrola::device::sound {

namespace {

// Opus always decodes at 48 kHz, whatever rate the source had before it was encoded.
constexpr int kOpusRate = 48000;
// The longest Opus packet, 120 ms: the most one read gives.
constexpr std::size_t kPacketSamples = 2 * 5760;
// How far before a seek's frame decoding starts, so that the frame decodes to the same samples
// as a decode from the start gives (the energy prediction and filters that carry over from
// packet to packet settle within half a second of music).
constexpr std::int64_t kSeekPreroll = kOpusRate;
// Holes and undecodable packets in a row that are passed over before the data counts as ended.
constexpr int kMostSkips = 64;

int ReadSource(void* source, unsigned char* buffer, int bytes) {
    const ssize_t n =
        static_cast<FileSource*>(source)->Read(buffer, static_cast<std::size_t>(bytes));
    return n < 0 ? -1 : static_cast<int>(n);
}

int SeekSource(void* source, opus_int64 offset, int whence) {
    if (offset > std::numeric_limits<off_t>::max() || offset < std::numeric_limits<off_t>::min()) {
        return -1;
    }
    return static_cast<FileSource*>(source)->Seek(static_cast<off_t>(offset), whence) < 0 ? -1 : 0;
}

opus_int64 TellSource(void* source) {
    return static_cast<FileSource*>(source)->Seek(0, SEEK_CUR);
}

// The library's error codes in its own names and words.
std::string ErrorText(int code) {
    switch (code) {
        case OP_EREAD:
            return "OP_EREAD: the file could not be read";
        case OP_EFAULT:
            return "OP_EFAULT: out of memory or an internal fault";
        case OP_EIMPL:
            return "OP_EIMPL: a feature the library does not implement";
        case OP_EINVAL:
            return "OP_EINVAL: an invalid argument";
        case OP_ENOTFORMAT:
            return "OP_ENOTFORMAT: not Ogg Opus";
        case OP_EBADHEADER:
            return "OP_EBADHEADER: a damaged header";
        case OP_EVERSION:
            return "OP_EVERSION: an unknown version of the header";
        case OP_ENOTAUDIO:
            return "OP_ENOTAUDIO: not audio";
        case OP_EBADPACKET:
            return "OP_EBADPACKET: a packet that does not decode";
        case OP_EBADLINK:
            return "OP_EBADLINK: a link of the stream is damaged";
        case OP_ENOSEEK:
            return "OP_ENOSEEK: the file cannot seek";
        case OP_EBADTIMESTAMP:
            return "OP_EBADTIMESTAMP: a damaged granule position";
        default:
            return "error " + std::to_string(code);
    }
}

// "NAME=value" with the name upper-cased as Vorbis comments name their fields; nothing for a
// comment without a name.
void AddTag(std::vector<TagField>& tags, const char* comment, int length) {
    const std::string_view text(comment, static_cast<std::size_t>(length));
    const std::size_t equals = text.find('=');
    if (equals == 0 || equals == std::string_view::npos) return;
    std::string name(text.substr(0, equals));
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    tags.push_back({std::move(name), std::string(text.substr(equals + 1))});
}

class OpusDecoder final : public Decoder {
  public:
    /// `calls` null: the library could not be loaded, and the decoder only says so.
    OpusDecoder(FileSource source, const OpusFileCalls* calls)
        : Decoder(std::move(source)), calls_(calls) {}
    ~OpusDecoder() override {
        if (file_) calls_->op_free(file_);
    }
    OpusDecoder(const OpusDecoder&) = delete;
    OpusDecoder& operator=(const OpusDecoder&) = delete;

    bool Start(FMOD_ERRORS& error);
    std::span<const float> Decode(std::span<float> room) override;
    bool Seek(std::int64_t frame) override;

  private:
    /// Decodes up to `samples` stereo samples into `out`: the frames decoded, 0 at the end of
    /// the data or after a failure.
    int Read(float* out, std::size_t samples);

    const OpusFileCalls* calls_;
    OggOpusFile* file_ = nullptr;
    std::vector<float> own_;  // where a block is decoded when no room is given
};

bool OpusDecoder::Start(FMOD_ERRORS& error) {
    const OpusFileCallbacks callbacks = {ReadSource, SeekSource, TellSource, nullptr};
    int status = 0;
    file_ = calls_->op_open_callbacks(&source_, &callbacks, nullptr, 0, &status);
    const ogg_int64_t total = file_ ? calls_->op_pcm_total(file_, -1) : status;
    if (!file_ || total < 0) {
        const int code = file_ ? static_cast<int>(total) : status;
        error = source_.failed() || code == OP_EREAD ? FMOD_ERR_FILE_BAD
                : code == OP_EFAULT                  ? FMOD_ERR_MEMORY
                                                     : FMOD_ERR_FILE_FORMAT;
        Fail(ErrorText(code));
        return false;
    }
    rate_ = kOpusRate;
    length_ = total;
    if (const OpusTags* tags = calls_->op_tags(file_, -1)) {
        for (int i = 0; i < tags->comments; ++i) {
            AddTag(tags_, tags->user_comments[i], tags->comment_lengths[i]);
        }
    }
    error = FMOD_ERR_NONE;
    return true;
}

int OpusDecoder::Read(float* out, std::size_t samples) {
    const int size = static_cast<int>(std::min(samples, kPacketSamples) & ~std::size_t{1});
    // A hole in the pages or a packet that does not decode is passed over, as far as the data
    // goes on; a read failure or anything else ends it.
    for (int skips = 0; skips < kMostSkips; ++skips) {
        const int frames = calls_->op_read_float_stereo(file_, out, size);
        if (frames >= 0) return frames;
        if (source_.failed() || (frames != OP_HOLE && frames != OP_EBADPACKET)) {
            Fail(ErrorText(frames));
            return 0;
        }
    }
    return 0;
}

std::span<const float> OpusDecoder::Decode(std::span<float> room) {
    if (ended_) return {};
    if (room.size() < 2) {
        own_.resize(kPacketSamples);
        room = own_;
    }
    const int frames = Read(room.data(), room.size());
    if (frames > 0) return room.first(2 * static_cast<std::size_t>(frames));
    ended_ = true;
    return {};
}

bool OpusDecoder::Seek(std::int64_t frame) {
    if (source_.failed()) return false;
    ended_ = frame >= length_;
    if (ended_) return true;
    // The library's own pre-roll before the frame brings the decoder's state near to what a
    // decode from the start has there, not to the same bits: that takes longer. From further
    // back, the frames up to the one asked for are decoded and dropped.
    std::int64_t at = std::max<std::int64_t>(0, frame - kSeekPreroll);
    const int status = calls_->op_pcm_seek(file_, at);
    if (status < 0) {
        Fail(ErrorText(status));
        ended_ = true;
        return !source_.failed();
    }
    own_.resize(kPacketSamples);
    while (at < frame) {
        const auto samples =
            static_cast<std::size_t>(2 * std::min<std::int64_t>(frame - at, kPacketSamples / 2));
        const int frames = Read(own_.data(), samples);
        if (frames == 0) {
            ended_ = true;
            break;
        }
        at += frames;
    }
    return !source_.failed();
}

}  // namespace

std::unique_ptr<Decoder> OpenOpus(FileSource source, FMOD_ERRORS& error) {
    error = FMOD_ERR_FILE_FORMAT;
    std::string why;
    const OpusFileCalls* calls = LoadOpusFile(&why);
    auto decoder = std::make_unique<OpusDecoder>(std::move(source), calls);
    if (!calls) {
        // Without the library the file is passed over, as one of a format not played.
        decoder->Fail(why);
        return nullptr;
    }
    if (!decoder->Start(error)) return nullptr;
    return decoder;
}

}  // namespace gyrola::device::sound
