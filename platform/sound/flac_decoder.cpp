// FLAC, native or in Ogg, decoded by libFLAC: exact length from the stream information, or by
// counting the frames once when it does not say; sample-exact seeking; the file's Vorbis
// comments as its tags.
#include <FLAC/stream_decoder.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sound/channel_mix.h"
#include "sound/flac_library.h"
#include "sound/format_decoders.h"

namespace gyrola::device::sound {

namespace {

// The stream information allows rates down to 1 Hz. Below this none is music, and the rest of
// the library would resample such a file by a ratio it was never made for.
constexpr unsigned kLowestRate = 1000;

class FlacDecoder final : public Decoder {
  public:
    FlacDecoder(FileSource source, const FlacCalls* flac)
        : Decoder(std::move(source)), flac_(flac) {}
    ~FlacDecoder() override {
        if (handle_) flac_->FLAC__stream_decoder_delete(handle_);
    }

    bool Start(bool inOgg, FMOD_ERRORS& error);

    /// One FLAC frame a call, from the point a seek landed on. Damaged frames play as the
    /// silence libFLAC makes of them.
    std::span<const float> Decode(std::span<float> room = {}) override;
    bool Seek(std::int64_t frame) override;

  private:
    static FLAC__StreamDecoderReadStatus OnRead(const FLAC__StreamDecoder*, FLAC__byte buffer[],
                                                size_t* bytes, void* self);
    static FLAC__StreamDecoderSeekStatus OnSeek(const FLAC__StreamDecoder*, FLAC__uint64 at,
                                                void* self);
    static FLAC__StreamDecoderTellStatus OnTell(const FLAC__StreamDecoder*, FLAC__uint64* at,
                                                void* self);
    static FLAC__StreamDecoderLengthStatus OnLength(const FLAC__StreamDecoder*,
                                                    FLAC__uint64* length, void* self);
    static FLAC__bool OnEof(const FLAC__StreamDecoder*, void* self);
    static FLAC__StreamDecoderWriteStatus OnWrite(const FLAC__StreamDecoder*,
                                                  const FLAC__Frame* frame,
                                                  const FLAC__int32* const planes[], void* self);
    static void OnMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block,
                           void* self);
    static void OnError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status,
                        void* self);

    void Take(const FLAC__Frame& frame, const FLAC__int32* const planes[]);
    // Room for `samples` more at the end of the block decoded now: libFLAC may hand on more
    // than one frame in a call, when it finds the next one past damage.
    std::span<float> Extend(std::size_t samples);
    void TakeInfo(const FLAC__StreamMetadata_StreamInfo& info);
    void TakeComments(const FLAC__StreamMetadata_VorbisComment& comments);
    // Decodes the next metadata block or frame; sets ended_ at the end of the data or when
    // libFLAC can go no further.
    void Step();
    // Decodes to the end once, counting the frames, then goes back to the start.
    bool Count();
    // The words for a failure: libFLAC's state, or the last damage it reported.
    std::string Why() const;

    const FlacCalls* flac_;  // null when libFLAC could not be loaded
    FLAC__StreamDecoder* handle_ = nullptr;
    std::int64_t size_ = 0;         // bytes of the file's window
    bool started_ = false;          // metadata seen again after a rewind is not taken again
    bool haveInfo_ = false;         // the stream information was read
    bool counting_ = false;         // frames are counted, not converted
    std::int64_t at_ = 0;           // the frame where the next block decoded begins
    std::int64_t from_ = 0;         // the first frame kept: those before a seek's are dropped
    const char* damage_ = nullptr;  // libFLAC's words for the last damage it skipped
    std::span<float> room_;         // where the block decoded now goes when it fits
    std::span<const float> block_;  // the block decoded and not yet returned
    std::vector<float> own_;        // where a block too large for the room is decoded
    std::vector<float> planes_;     // a block of more than two channels, one plane each
};

FlacDecoder* Self(void* self) {
    return static_cast<FlacDecoder*>(self);
}

}  // namespace

std::unique_ptr<Decoder> OpenFlac(FileSource source, bool inOgg, FMOD_ERRORS& error) {
    std::string why;
    const FlacCalls* flac = LoadFlac(&why);
    auto decoder = std::make_unique<FlacDecoder>(std::move(source), flac);
    if (!flac) {
        error = FMOD_ERR_FILE_FORMAT;
        decoder->Fail(why);
        return nullptr;
    }
    if (!decoder->Start(inOgg, error)) return nullptr;
    return decoder;
}

namespace {

bool FlacDecoder::Start(bool inOgg, FMOD_ERRORS& error) {
    error = FMOD_ERR_FILE_FORMAT;
    handle_ = flac_->FLAC__stream_decoder_new();
    if (!handle_) {
        error = FMOD_ERR_MEMORY;
        return false;
    }
    size_ = source_.Seek(0, SEEK_END);
    source_.Seek(0, SEEK_SET);
    flac_->FLAC__stream_decoder_set_metadata_respond(handle_, FLAC__METADATA_TYPE_VORBIS_COMMENT);
    const auto init = (inOgg ? flac_->FLAC__stream_decoder_init_ogg_stream
                             : flac_->FLAC__stream_decoder_init_stream)(
        handle_, OnRead, OnSeek, OnTell, OnLength, OnEof, OnWrite, OnMetadata, OnError, this);
    if (init != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
        if (init == FLAC__STREAM_DECODER_INIT_STATUS_MEMORY_ALLOCATION_ERROR) {
            error = FMOD_ERR_MEMORY;
        }
        Fail((*flac_->FLAC__StreamDecoderInitStatusString)[init]);
        return false;
    }
    // The metadata ends where the first frame begins: libFLAC reads it all in this call, and
    // skips an ID3v2 tag before it.
    const bool read = flac_->FLAC__stream_decoder_process_until_end_of_metadata(handle_);
    started_ = true;
    const auto state = flac_->FLAC__stream_decoder_get_state(handle_);
    if (!read || !haveInfo_) {
        if (source_.failed()) error = FMOD_ERR_FILE_BAD;
        if (state == FLAC__STREAM_DECODER_MEMORY_ALLOCATION_ERROR) error = FMOD_ERR_MEMORY;
        Fail(haveInfo_ || damage_ ? Why() : "no FLAC stream information");
        return false;
    }
    if (rate_ < static_cast<int>(kLowestRate)) {
        Fail("a rate of " + std::to_string(rate_) + " Hz");
        return false;
    }
    // A stream written where the encoder could not go back to its start does not know its
    // length: the frames are counted, since the player shows it and plans the next track's
    // join from it.
    if (length_ == 0 && !Count()) {
        if (source_.failed()) error = FMOD_ERR_FILE_BAD;
        return false;
    }
    error = FMOD_ERR_NONE;
    return true;
}

bool FlacDecoder::Count() {
    counting_ = true;
    while (!ended_) Step();
    counting_ = false;
    length_ = at_;
    ended_ = false;
    if (source_.failed() || !failure().empty()) return false;
    // Back to the first frame; the metadata is read again on the way, and passed over.
    if (!flac_->FLAC__stream_decoder_reset(handle_)) {
        Fail(Why());
        return false;
    }
    at_ = 0;
    return true;
}

void FlacDecoder::Step() {
    if (flac_->FLAC__stream_decoder_get_state(handle_) == FLAC__STREAM_DECODER_END_OF_STREAM) {
        ended_ = true;
        return;
    }
    const bool ok = flac_->FLAC__stream_decoder_process_single(handle_);
    const auto state = flac_->FLAC__stream_decoder_get_state(handle_);
    // A frame cut off by the end of the file ends the data as its end does.
    if (state == FLAC__STREAM_DECODER_END_OF_STREAM) return;
    if (!ok || state > FLAC__STREAM_DECODER_END_OF_STREAM) {
        Fail(Why());
        ended_ = true;
    }
}

std::string FlacDecoder::Why() const {
    const auto state = flac_->FLAC__stream_decoder_get_state(handle_);
    if (state > FLAC__STREAM_DECODER_END_OF_STREAM || !damage_) {
        return flac_->FLAC__stream_decoder_get_resolved_state_string(handle_);
    }
    return damage_;
}

std::span<const float> FlacDecoder::Decode(std::span<float> room) {
    // A block that a seek decoded on its way comes first.
    if (block_.empty()) {
        room_ = room;
        while (block_.empty() && !ended_) Step();
        room_ = {};
    }
    return std::exchange(block_, {});
}

bool FlacDecoder::Seek(std::int64_t frame) {
    if (source_.failed()) return false;
    block_ = {};
    ended_ = frame >= length_;
    if (ended_) return true;
    from_ = std::max<std::int64_t>(frame, 0);
    at_ = from_;
    // libFLAC finds the frame that holds the sample and hands on the rest of it, from there.
    if (flac_->FLAC__stream_decoder_seek_absolute(handle_, static_cast<FLAC__uint64>(from_))) {
        return true;
    }
    if (source_.failed()) {
        ended_ = true;
        return false;
    }
    // It could not (damage on its way to the frame, a file cut before it): the decoder is set
    // going again from the start, and the frames up to the one asked for are dropped.
    block_ = {};
    if (!flac_->FLAC__stream_decoder_flush(handle_) ||
        !flac_->FLAC__stream_decoder_reset(handle_)) {
        Fail(Why());
        ended_ = true;
        return !source_.failed();
    }
    at_ = 0;
    return true;
}

void FlacDecoder::Take(const FLAC__Frame& frame, const FLAC__int32* const planes[]) {
    // libFLAC hands on a frame it lost to damage as silence of its length: the frames always
    // follow on from each other.
    const std::int64_t begin = at_;
    at_ += static_cast<std::int64_t>(frame.header.blocksize);
    if (counting_) return;
    // Kept: from the frame a seek asked for, up to the length the stream information gives.
    const std::int64_t keepFrom = std::max(begin, from_);
    const std::int64_t keepTo = std::min(at_, length_);
    if (keepTo <= keepFrom) return;
    const auto frames = static_cast<std::size_t>(keepTo - keepFrom);
    const auto from = static_cast<std::size_t>(keepFrom - begin);
    std::span<float> out = Extend(2 * frames);
    const unsigned bits = std::clamp(frame.header.bits_per_sample, 1u, 32u);
    const float scale = 1.0f / static_cast<float>(std::uint64_t{1} << (bits - 1));
    const unsigned channels = frame.header.channels;
    if (channels == 1) {
        const FLAC__int32* mono = planes[0] + from;
        for (std::size_t f = 0; f < frames; ++f) {
            const float v = static_cast<float>(mono[f]) * scale;
            out[2 * f] = v;
            out[2 * f + 1] = v;
        }
    } else if (channels == 2) {
        const FLAC__int32* left = planes[0] + from;
        const FLAC__int32* right = planes[1] + from;
        for (std::size_t f = 0; f < frames; ++f) {
            out[2 * f] = static_cast<float>(left[f]) * scale;
            out[2 * f + 1] = static_cast<float>(right[f]) * scale;
        }
    } else {
        planes_.resize(channels * frames);
        std::array<const float*, FLAC__MAX_CHANNELS> floats{};
        for (unsigned c = 0; c < channels; ++c) {
            float* plane = planes_.data() + c * frames;
            const FLAC__int32* in = planes[c] + from;
            for (std::size_t f = 0; f < frames; ++f) plane[f] = static_cast<float>(in[f]) * scale;
            floats[c] = plane;
        }
        PlanarToStereo(std::span(floats).first(channels), ChannelOrder::kWave, frames, out);
    }
}

std::span<float> FlacDecoder::Extend(std::size_t samples) {
    const std::size_t held = block_.size();
    const std::size_t total = held + samples;
    float* base = room_.data();
    if (room_.size() < total || (held > 0 && block_.data() != room_.data())) {
        const bool inOwn = held > 0 && block_.data() == own_.data();
        if (own_.size() < total) own_.resize(total);
        if (held > 0 && !inOwn) std::copy(block_.begin(), block_.end(), own_.begin());
        base = own_.data();
    }
    block_ = {base, total};
    return {base + held, samples};
}

void FlacDecoder::TakeInfo(const FLAC__StreamMetadata_StreamInfo& info) {
    haveInfo_ = true;
    rate_ = static_cast<int>(info.sample_rate);
    length_ = static_cast<std::int64_t>(info.total_samples);
}

void FlacDecoder::TakeComments(const FLAC__StreamMetadata_VorbisComment& comments) {
    for (FLAC__uint32 i = 0; i < comments.num_comments; ++i) {
        const FLAC__StreamMetadata_VorbisComment_Entry& entry = comments.comments[i];
        if (!entry.entry) continue;
        const std::string_view text(reinterpret_cast<const char*>(entry.entry), entry.length);
        const std::size_t equals = text.find('=');
        if (equals == std::string_view::npos || equals == 0) continue;
        std::string name(text.substr(0, equals));
        for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        tags_.push_back({std::move(name), std::string(text.substr(equals + 1))});
    }
}

FLAC__StreamDecoderReadStatus FlacDecoder::OnRead(const FLAC__StreamDecoder*, FLAC__byte buffer[],
                                                  size_t* bytes, void* self) {
    const ssize_t n = Self(self)->source_.Read(buffer, *bytes);
    if (n < 0) {
        *bytes = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    }
    *bytes = static_cast<size_t>(n);
    return n == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                  : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderSeekStatus FlacDecoder::OnSeek(const FLAC__StreamDecoder*, FLAC__uint64 at,
                                                  void* self) {
    FlacDecoder& decoder = *Self(self);
    if (decoder.source_.failed() || at > static_cast<FLAC__uint64>(decoder.size_) ||
        decoder.source_.Seek(static_cast<off_t>(at), SEEK_SET) < 0) {
        return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }
    return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
}

FLAC__StreamDecoderTellStatus FlacDecoder::OnTell(const FLAC__StreamDecoder*, FLAC__uint64* at,
                                                  void* self) {
    const off_t here = Self(self)->source_.Seek(0, SEEK_CUR);
    if (here < 0) return FLAC__STREAM_DECODER_TELL_STATUS_ERROR;
    *at = static_cast<FLAC__uint64>(here);
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderLengthStatus FlacDecoder::OnLength(const FLAC__StreamDecoder*,
                                                      FLAC__uint64* length, void* self) {
    *length = static_cast<FLAC__uint64>(Self(self)->size_);
    return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
}

FLAC__bool FlacDecoder::OnEof(const FLAC__StreamDecoder*, void* self) {
    FlacDecoder& decoder = *Self(self);
    return decoder.source_.failed() || decoder.source_.Seek(0, SEEK_CUR) >= decoder.size_;
}

FLAC__StreamDecoderWriteStatus FlacDecoder::OnWrite(const FLAC__StreamDecoder*,
                                                    const FLAC__Frame* frame,
                                                    const FLAC__int32* const planes[], void* self) {
    Self(self)->Take(*frame, planes);
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void FlacDecoder::OnMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block,
                             void* self) {
    FlacDecoder& decoder = *Self(self);
    if (decoder.started_) return;
    if (block->type == FLAC__METADATA_TYPE_STREAMINFO) {
        decoder.TakeInfo(block->data.stream_info);
    } else if (block->type == FLAC__METADATA_TYPE_VORBIS_COMMENT) {
        decoder.TakeComments(block->data.vorbis_comment);
    }
}

void FlacDecoder::OnError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status,
                          void* self) {
    FlacDecoder& decoder = *Self(self);
    decoder.damage_ = (*decoder.flac_->FLAC__StreamDecoderErrorStatusString)[status];
}

}  // namespace

}  // namespace gyrola::device::sound
