// AAC and ALAC in MP4 decoded by FFmpeg's libavformat and libavcodec, read through the file
// source. Only the MP4 demuxer and those two decoders are ever reached. Gapless: the encoder
// delay goes by the edit list (which the demuxer applies) or by an iTunSMPB tag, and the
// padding by the track's length, which the library itself leaves in.
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

#include "sound/channel_mix.h"
#include "sound/ffmpeg_library.h"
#include "sound/format_decoders.h"

namespace gyrola::device::sound {

namespace {

// Beside the file source's own read-ahead: what is read past a failure stays small.
constexpr int kIoBufferBytes = 8 * 1024;
// Damaged packets in a row that are skipped before the data counts as ended.
constexpr int kMostBadPackets = 256;
// Rates a file may play at: the outputs and the resampler take no others.
constexpr int kLeastRate = 1000;
constexpr int kMostRate = 768000;
// Frames a track may say it holds (years of sound): a larger figure is damage, and any time
// within it stays far from the limits of 64-bit arithmetic.
constexpr std::int64_t kMostFrames = std::int64_t{1} << 48;
// Keys of the format context's metadata that come from the file's type box, not its tags.
constexpr std::array<std::string_view, 3> kNotTags = {"major_brand", "minor_version",
                                                      "compatible_brands"};

int ReadSource(void* source, std::uint8_t* buffer, int bytes) {
    const ssize_t n = static_cast<FileSource*>(source)->Read(buffer, static_cast<size_t>(bytes));
    if (n < 0) return AVERROR(EIO);
    return n == 0 ? AVERROR_EOF : static_cast<int>(n);
}

std::int64_t SeekSource(void* opaque, std::int64_t offset, int whence) {
    auto* source = static_cast<FileSource*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) {
        const off_t at = source->Seek(0, SEEK_CUR);
        const off_t size = source->Seek(0, SEEK_END);
        if (at < 0 || source->Seek(at, SEEK_SET) < 0) return -1;
        return size;
    }
    if (offset != static_cast<off_t>(offset)) return AVERROR(EINVAL);
    return source->Seek(static_cast<off_t>(offset), whence);
}

// The demuxer would open files that an MP4 names (data references): it may open none.
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

// The Vorbis comment name of a metadata key as FFmpeg names it.
std::string TagName(std::string_view key) {
    if (key == "album_artist") return "ALBUMARTIST";
    if (key == "track") return "TRACKNUMBER";
    if (key == "disc") return "DISCNUMBER";
    std::string name(key);
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return name;
}

// iTunSMPB: " 00000000 DELAY PADDING LENGTH ...", hexadecimal, as iTunes writes it.
struct Smpb {
    std::int64_t delay = 0;
    std::int64_t length = 0;
};
std::optional<Smpb> ParseSmpb(std::string_view text) {
    std::array<std::uint64_t, 4> fields{};
    for (std::uint64_t& field : fields) {
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
        const auto [end, error] =
            std::from_chars(text.data(), text.data() + text.size(), field, 16);
        if (error != std::errc() || end == text.data()) return std::nullopt;
        text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    }
    // Larger than any encoder's delay or any real file's length: not to be trusted.
    if (fields[1] > 65536 || fields[3] == 0 || fields[3] > (std::uint64_t{1} << 40)) {
        return std::nullopt;
    }
    return Smpb{static_cast<std::int64_t>(fields[1]), static_cast<std::int64_t>(fields[3])};
}

class Mp4Decoder final : public Decoder {
  public:
    /// `av` is null when FFmpeg could not be loaded.
    Mp4Decoder(FileSource source, const FfmpegCalls* av) : Decoder(std::move(source)), av_(av) {}
    ~Mp4Decoder() override;

    /// Opens the track; `why` tells why FFmpeg could not be loaded, if it could not.
    bool Start(const std::string& why, FMOD_ERRORS& error);
    std::span<const float> Decode(std::span<float> room) override;
    bool Seek(std::int64_t frame) override;

  private:
    void FailWith(int status);
    bool OpenStream(FMOD_ERRORS& error);
    /// A fresh decoder: the library's own error when it cannot be opened.
    int OpenCodec();
    bool NextFrame();
    void ReadTags();
    std::int64_t Frames(std::int64_t timestamp) const;
    std::span<const float> Convert(std::int64_t skip, std::int64_t frames, std::span<float> room);

    const FfmpegCalls* av_;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* codec_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVStream* stream_ = nullptr;
    std::int64_t lead_ = 0;      // decoded frames before the file's first, left to cut here
    std::int64_t preroll_ = 0;   // frames decoded before a seek's target, to fill the decoder
    std::int64_t position_ = 0;  // file frame of the next decoded frame's first sample
    bool placed_ = false;        // position_ holds; after a seek, the next frame's time says it
    std::int64_t target_ = 0;    // the first frame Decode gives
    bool pending_ = false;       // frame_ holds a decoded frame not yet given
    bool draining_ = false;      // the demuxer ended; the decoder gives what it still holds
    bool trimmedStart_ = false;  // the demuxer cut the encoder delay itself
    std::vector<float> planes_;  // integer samples made float, one run a channel
    std::vector<float> own_;     // a block too large for the room given
};

Mp4Decoder::~Mp4Decoder() {
    if (!av_) return;
    av_->av_frame_free(&frame_);
    av_->av_packet_free(&packet_);
    av_->avcodec_free_context(&codec_);
    av_->avformat_close_input(&format_);
    if (io_) av_->av_free(io_->buffer);
    av_->avio_context_free(&io_);
}

void Mp4Decoder::FailWith(int status) {
    std::array<char, AV_ERROR_MAX_STRING_SIZE> text{};
    av_->av_strerror(status, text.data(), text.size());
    Fail(text.data());
}

bool Mp4Decoder::OpenStream(FMOD_ERRORS& error) {
    auto* buffer = static_cast<unsigned char*>(av_->av_malloc(kIoBufferBytes));
    if (buffer) {
        io_ = av_->avio_alloc_context(buffer, kIoBufferBytes, 0, &source_, ReadSource, nullptr,
                                      SeekSource);
    }
    if (!io_) av_->av_free(buffer);
    format_ = io_ ? av_->avformat_alloc_context() : nullptr;
    if (!format_) {
        error = FMOD_ERR_MEMORY;
        return false;
    }
    format_->pb = io_;
    format_->io_open = RefuseOpen;
    format_->format_whitelist = av_->av_strdup("mov,mp4,m4a");
    format_->codec_whitelist = av_->av_strdup("aac,alac");
    // The MP4 demuxer alone: a file that only claims to be MP4 reaches no other.
    const int opened =
        av_->avformat_open_input(&format_, "", av_->av_find_input_format("mov"), nullptr);
    if (opened < 0) {  // the context is freed
        if (opened == AVERROR(ENOMEM)) error = FMOD_ERR_MEMORY;
        FailWith(opened);
        return false;
    }
    for (unsigned i = 0; i < format_->nb_streams; ++i) {
        AVStream* stream = format_->streams[i];
        const AVCodecParameters* p = stream->codecpar;
        const bool ours = p->codec_type == AVMEDIA_TYPE_AUDIO &&
                          (p->codec_id == AV_CODEC_ID_AAC || p->codec_id == AV_CODEC_ID_ALAC);
        if (ours && !stream_) {
            stream_ = stream;
        } else {
            stream->discard = AVDISCARD_ALL;
        }
    }
    if (!stream_) {
        Fail("no AAC or ALAC track");
        return false;
    }
    packet_ = av_->av_packet_alloc();
    frame_ = av_->av_frame_alloc();
    if (!packet_ || !frame_) {
        error = FMOD_ERR_MEMORY;
        return false;
    }
    const int status = OpenCodec();
    if (status == AVERROR(ENOMEM)) error = FMOD_ERR_MEMORY;
    return status >= 0;
}

int Mp4Decoder::OpenCodec() {
    av_->avcodec_free_context(&codec_);
    const AVCodec* decoder = av_->avcodec_find_decoder(stream_->codecpar->codec_id);
    codec_ = decoder ? av_->avcodec_alloc_context3(decoder) : nullptr;
    int status =
        codec_ ? av_->avcodec_parameters_to_context(codec_, stream_->codecpar) : AVERROR(ENOMEM);
    if (status >= 0) {
        codec_->thread_count = 1;
        codec_->pkt_timebase = stream_->time_base;
        status = av_->avcodec_open2(codec_, decoder, nullptr);
    }
    if (status < 0) FailWith(status);
    return status;
}

bool Mp4Decoder::Start(const std::string& why, FMOD_ERRORS& error) {
    error = FMOD_ERR_FILE_FORMAT;
    if (!av_) {
        Fail(why);  // the file is passed over
        return false;
    }
    if (!OpenStream(error) || !NextFrame() || frame_->sample_rate < kLeastRate ||
        frame_->sample_rate > kMostRate || stream_->time_base.num <= 0 ||
        stream_->time_base.den <= 0) {
        if (source_.failed()) error = FMOD_ERR_FILE_BAD;
        Fail("no audio could be decoded");
        return false;
    }
    pending_ = true;
    // The rate the decoder gives, which for AAC with spectral band replication is twice the
    // track's.
    rate_ = frame_->sample_rate;
    if (stream_->codecpar->codec_id == AV_CODEC_ID_AAC) {
        // Each AAC frame overlaps the one before: a seek decodes two frames first.
        const std::int64_t frameSize = std::clamp(stream_->codecpar->frame_size, 1024, 8192);
        preroll_ = 2 * frameSize * rate_ / std::clamp(stream_->codecpar->sample_rate, 1, rate_);
    }
    ReadTags();
    const AVDictionaryEntry* smpb = av_->av_dict_get(format_->metadata, "iTunSMPB", nullptr, 0);
    const std::optional<Smpb> gapless = smpb ? ParseSmpb(smpb->value) : std::nullopt;
    if (gapless) {
        if (!trimmedStart_) lead_ = gapless->delay;
        length_ = gapless->length;
    } else if (stream_->duration > 0) {
        length_ = std::clamp<std::int64_t>(Frames(stream_->duration), 0, kMostFrames);
    } else {
        // A track that does not say its length: decoded to its end to know it.
        length_ = std::numeric_limits<std::int64_t>::max();
        std::int64_t frames = 0;
        for (auto block = Decode({}); !block.empty(); block = Decode({})) {
            frames += static_cast<std::int64_t>(block.size() / 2);
        }
        length_ = frames;
        if (!Seek(0)) {
            error = FMOD_ERR_FILE_BAD;
            return false;
        }
    }
    error = FMOD_ERR_NONE;
    return true;
}

void Mp4Decoder::ReadTags() {
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_->av_dict_get(format_->metadata, "", entry, AV_DICT_IGNORE_SUFFIX))) {
        const std::string_view key = entry->key;
        if (std::find(kNotTags.begin(), kNotTags.end(), key) != kNotTags.end()) continue;
        tags_.push_back({TagName(key), entry->value});
    }
}

std::int64_t Mp4Decoder::Frames(std::int64_t timestamp) const {
    return av_->av_rescale_q(timestamp, stream_->time_base, AVRational{1, rate_});
}

bool Mp4Decoder::NextFrame() {
    int badPackets = 0;
    for (;;) {
        const int got = av_->avcodec_receive_frame(codec_, frame_);
        if (got >= 0) {
            if (frame_->nb_samples > 0 && frame_->ch_layout.nb_channels > 0) return true;
            continue;
        }
        if (got == AVERROR_EOF || (got == AVERROR(EAGAIN) && draining_)) return false;
        // A damaged packet is passed over, as long as the ones after it decode.
        if (got != AVERROR(EAGAIN)) {
            if (++badPackets > kMostBadPackets) {
                FailWith(got);
                return false;
            }
            continue;
        }
        const int read = av_->av_read_frame(format_, packet_);
        if (read < 0) {
            if (source_.failed()) {
                FailWith(read);
                return false;
            }
            draining_ = true;
            av_->avcodec_send_packet(codec_, nullptr);
            continue;
        }
        if (packet_->stream_index != stream_->index) {
            av_->av_packet_unref(packet_);
            continue;
        }
        std::size_t size = 0;
        const std::uint8_t* skip =
            av_->av_packet_get_side_data(packet_, AV_PKT_DATA_SKIP_SAMPLES, &size);
        if (skip && size >= 4 && (skip[0] | skip[1] | skip[2] | skip[3]) != 0) {
            trimmedStart_ = true;
        }
        const int sent = av_->avcodec_send_packet(codec_, packet_);
        av_->av_packet_unref(packet_);
        if (sent < 0 && sent != AVERROR(EAGAIN) && ++badPackets > kMostBadPackets) {
            FailWith(sent);
            return false;
        }
    }
}

std::span<const float> Mp4Decoder::Decode(std::span<float> room) {
    while (!ended_) {
        if (!pending_ && !NextFrame()) break;
        pending_ = false;
        if (!placed_) {
            position_ = frame_->pts == AV_NOPTS_VALUE
                            ? target_
                            : std::clamp(Frames(frame_->pts), -kMostFrames, kMostFrames) - lead_;
            placed_ = true;
        }
        const std::int64_t start = position_;
        position_ += frame_->nb_samples;
        const std::int64_t from = std::max(start, target_);
        const std::int64_t to = std::min(position_, length_);
        if (from >= length_) break;
        if (to > from) return Convert(from - start, to - from, room);
    }
    ended_ = true;
    return {};
}

std::span<const float> Mp4Decoder::Convert(std::int64_t skip, std::int64_t frames,
                                           std::span<float> room) {
    const int channels = frame_->ch_layout.nb_channels;
    const auto count = static_cast<std::size_t>(frames);
    const auto first = static_cast<std::size_t>(skip);
    if (room.size() < 2 * count) {
        own_.resize(std::max(own_.size(), 2 * count));
        room = own_;
    }
    const std::span<float> out = room.first(2 * count);
    const auto format = static_cast<AVSampleFormat>(frame_->format);
    std::array<const float*, AV_NUM_DATA_POINTERS> planes{};
    // As the mix does: past eight channels, the first two alone.
    const int used = channels > static_cast<int>(planes.size()) ? 2 : channels;
    const auto plane = [&](int c) { return frame_->extended_data[c]; };
    switch (format) {
        case AV_SAMPLE_FMT_FLT:
            ToStereo(
                {reinterpret_cast<const float*>(plane(0)) + first * channels, count * channels},
                channels, ChannelOrder::kWave, count, out);
            return out;
        case AV_SAMPLE_FMT_FLTP:
            for (int c = 0; c < used; ++c)
                planes[c] = reinterpret_cast<const float*>(plane(c)) + first;
            PlanarToStereo({planes.data(), static_cast<std::size_t>(used)}, ChannelOrder::kWave,
                           count, out);
            return out;
        default:
            break;
    }
    // Integer samples: made float a channel at a time, then mixed as planes.
    const bool planar = format == AV_SAMPLE_FMT_S16P || format == AV_SAMPLE_FMT_S32P;
    const bool wide = format == AV_SAMPLE_FMT_S32 || format == AV_SAMPLE_FMT_S32P;
    if (!planar && format != AV_SAMPLE_FMT_S16 && format != AV_SAMPLE_FMT_S32) {
        Fail("unexpected sample format");
        ended_ = true;
        return {};
    }
    planes_.resize(count * static_cast<std::size_t>(used));
    const std::size_t step = planar ? 1 : static_cast<std::size_t>(channels);
    for (int c = 0; c < used; ++c) {
        float* to = planes_.data() + count * static_cast<std::size_t>(c);
        const std::size_t at = planar ? first : first * step + static_cast<std::size_t>(c);
        if (wide) {
            const auto* from = reinterpret_cast<const std::int32_t*>(plane(planar ? c : 0)) + at;
            for (std::size_t f = 0; f < count; ++f)
                to[f] = static_cast<float>(from[f * step]) * (1.0f / 2147483648.0f);
        } else {
            const auto* from = reinterpret_cast<const std::int16_t*>(plane(planar ? c : 0)) + at;
            for (std::size_t f = 0; f < count; ++f)
                to[f] = static_cast<float>(from[f * step]) * (1.0f / 32768.0f);
        }
        planes[c] = to;
    }
    PlanarToStereo({planes.data(), static_cast<std::size_t>(used)}, ChannelOrder::kWave, count,
                   out);
    return out;
}

bool Mp4Decoder::Seek(std::int64_t frame) {
    if (source_.failed()) return false;
    target_ = std::max<std::int64_t>(frame, 0);
    ended_ = target_ >= length_;
    if (ended_) return true;
    // A decoder of its own for each seek, not one flushed: AAC's noise substitution draws on a
    // generator that a flush leaves where it was, so a seek to 0 would not replay the start.
    if (OpenCodec() < 0) {
        ended_ = true;
        return !source_.failed();
    }
    pending_ = false;
    draining_ = false;
    placed_ = false;
    const std::int64_t at =
        av_->av_rescale_q(target_ + lead_ - preroll_, AVRational{1, rate_}, stream_->time_base);
    // At or before the frame; one before the first packet finds the first.
    if (av_->av_seek_frame(format_, stream_->index, at, AVSEEK_FLAG_BACKWARD) < 0 &&
        av_->av_seek_frame(format_, stream_->index, at, 0) < 0) {
        ended_ = true;
    }
    return !source_.failed();
}

}  // namespace

std::unique_ptr<Decoder> OpenMp4(FileSource source, FMOD_ERRORS& error) {
    std::string why;
    const FfmpegCalls* av = LoadFfmpeg(&why);
    auto decoder = std::make_unique<Mp4Decoder>(std::move(source), av);
    if (!decoder->Start(why, error)) return nullptr;
    return decoder;
}

}  // namespace gyrola::device::sound
