// Ogg Vorbis decoded by libvorbisfile: exact length from the granule positions of every
// logical stream of a chained file, sample-exact seeking, the rate following each link.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "sound/channel_mix.h"
#include "sound/format_decoders.h"
#include "sound/vorbis_library.h"

namespace gyrola::device::sound {

namespace {

// Frames decoded a call at most, so that a block always fits kFrameSamples.
constexpr int kBlockFrames = static_cast<int>(Decoder::kFrameSamples / 2);

// The rates a link may have: the library takes any number in its header, but beyond these
// it is a damaged one, not music.
constexpr long kLeastRate = 1000;
constexpr long kMostRate = 768000;

// The words for libvorbisfile's error codes, which it has no call to name itself.
std::string VorbisError(long code) {
    switch (code) {
        case OV_EREAD:
            return "OV_EREAD: the file could not be read";
        case OV_EFAULT:
            return "OV_EFAULT: internal fault of the decoder";
        case OV_EIMPL:
            return "OV_EIMPL: a feature that is not implemented";
        case OV_EINVAL:
            return "OV_EINVAL: invalid argument";
        case OV_ENOTVORBIS:
            return "OV_ENOTVORBIS: not Vorbis data";
        case OV_EBADHEADER:
            return "OV_EBADHEADER: invalid Vorbis header";
        case OV_EVERSION:
            return "OV_EVERSION: Vorbis version mismatch";
        case OV_ENOTAUDIO:
            return "OV_ENOTAUDIO: not audio data";
        case OV_EBADPACKET:
            return "OV_EBADPACKET: invalid packet";
        case OV_EBADLINK:
            return "OV_EBADLINK: damaged link of the stream";
        case OV_ENOSEEK:
            return "OV_ENOSEEK: the stream cannot seek";
        default:
            return "Vorbis error " + std::to_string(code);
    }
}

// The file's bytes, through the source: read errors are told with errno, as the library
// expects of fread.
size_t ReadSource(void* buffer, size_t size, size_t count, void* source) {
    const size_t bytes = size * count;
    if (bytes == 0) return 0;
    const ssize_t got = static_cast<FileSource*>(source)->Read(buffer, bytes);
    if (got < 0) {
        errno = EIO;
        return 0;
    }
    errno = 0;
    return static_cast<size_t>(got) / size;
}

int SeekSource(void* source, ogg_int64_t offset, int whence) {
    return static_cast<FileSource*>(source)->Seek(static_cast<off_t>(offset), whence) < 0 ? -1 : 0;
}

long TellSource(void* source) {
    return static_cast<long>(static_cast<FileSource*>(source)->Seek(0, SEEK_CUR));
}

class VorbisDecoder final : public Decoder {
  public:
    VorbisDecoder(FileSource source, const VorbisCalls* calls)
        : Decoder(std::move(source)), calls_(calls) {}
    ~VorbisDecoder() override {
        if (open_) calls_->ov_clear(&file_);
    }

    bool Start(FMOD_ERRORS& error);
    std::span<const float> Decode(std::span<float> room = {}) override;
    bool Seek(std::int64_t frame) override;

  private:
    void ReadTags();
    // Follows the link now decoding: its rate and channel count.
    bool EnterLink(int link);

    const VorbisCalls* calls_;  // null when the library could not be loaded
    OggVorbis_File file_{};
    bool open_ = false;
    int link_ = -1;        // the logical stream the last block came from
    int channels_ = 0;     // of that link
    std::int64_t at_ = 0;  // the frame the next block starts at
    std::vector<float> own_ = std::vector<float>(kFrameSamples);  // for a room too small
};

bool VorbisDecoder::Start(FMOD_ERRORS& error) {
    error = FMOD_ERR_FILE_FORMAT;
    const ov_callbacks callbacks{ReadSource, SeekSource, nullptr, TellSource};
    // With a seek call the library reads every link's headers and last granule at open: the
    // length of a chained file is known before it plays.
    const int status = calls_->ov_open_callbacks(&source_, &file_, nullptr, 0, callbacks);
    if (status != 0) {
        // A failed open has cleared the handle already.
        if (source_.failed()) error = FMOD_ERR_FILE_BAD;
        Fail(VorbisError(status));
        return false;
    }
    open_ = true;
    const ogg_int64_t total = calls_->ov_pcm_total(&file_, -1);
    if (total < 0 || !EnterLink(0)) {
        if (source_.failed()) error = FMOD_ERR_FILE_BAD;
        Fail(VorbisError(total < 0 ? total : OV_EBADHEADER));
        return false;
    }
    length_ = total;
    ReadTags();
    error = FMOD_ERR_NONE;
    return true;
}

void VorbisDecoder::ReadTags() {
    const vorbis_comment* comment = calls_->ov_comment(&file_, 0);
    if (!comment) return;
    for (int i = 0; i < comment->comments; ++i) {
        const std::string field(comment->user_comments[i],
                                static_cast<std::size_t>(comment->comment_lengths[i]));
        const std::size_t equals = field.find('=');
        if (equals == std::string::npos || equals == 0) continue;
        std::string name = field.substr(0, equals);
        for (char& c : name) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        tags_.push_back({std::move(name), field.substr(equals + 1)});
    }
}

bool VorbisDecoder::EnterLink(int link) {
    const vorbis_info* info = calls_->ov_info(&file_, link);
    if (!info || info->rate < kLeastRate || info->rate > kMostRate || info->channels <= 0) {
        return false;
    }
    link_ = link;
    rate_ = static_cast<int>(info->rate);
    channels_ = info->channels;
    return true;
}

std::span<const float> VorbisDecoder::Decode(std::span<float> room) {
    if (ended_) return {};
    const std::span<float> out = room.size() >= 2 ? room : std::span<float>(own_);
    // Past the length told at open nothing plays, whatever a damaged file's pages hold.
    const std::int64_t left = length_ - at_;
    const int most = static_cast<int>(
        std::min<std::int64_t>({left, kBlockFrames, std::int64_t(out.size() / 2)}));
    while (most > 0) {
        float** planes = nullptr;
        int link = link_;
        const long frames = calls_->ov_read_float(&file_, &planes, most, &link);
        // A hole (pages missing or damaged) is passed over: decoding goes on after it.
        if (frames == OV_HOLE) continue;
        if (frames < 0) Fail(VorbisError(frames));
        if (frames <= 0) break;
        if (link != link_ && !EnterLink(link)) break;
        PlanarToStereo({planes, static_cast<std::size_t>(channels_)}, ChannelOrder::kVorbis,
                       static_cast<std::size_t>(frames), out);
        at_ += frames;
        return out.first(2 * static_cast<std::size_t>(frames));
    }
    ended_ = true;
    return {};
}

bool VorbisDecoder::Seek(std::int64_t frame) {
    if (source_.failed()) return false;
    ended_ = frame >= length_;
    if (ended_) return true;
    at_ = std::max<std::int64_t>(frame, 0);
    if (const int status = calls_->ov_pcm_seek(&file_, at_); status != 0) {
        Fail(VorbisError(status));
        ended_ = true;
    }
    return !source_.failed();
}

}  // namespace

std::unique_ptr<Decoder> OpenVorbis(FileSource source, FMOD_ERRORS& error) {
    std::string why;
    const VorbisCalls* calls = LoadVorbis(&why);
    auto decoder = std::make_unique<VorbisDecoder>(std::move(source), calls);
    if (!calls) {
        error = FMOD_ERR_FILE_FORMAT;
        decoder->Fail(why);
        return nullptr;
    }
    if (!decoder->Start(error)) return nullptr;
    return decoder;
}

}  // namespace gyrola::device::sound
