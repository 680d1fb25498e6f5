#include "sound/mp3_decoder.h"

#include <mpg123.h>

#include <algorithm>
#include <cstring>

#include "sound/encoder_header.h"
#include "sound/format_decoders.h"

namespace gyrola::device::sound {

namespace {

// Layer III frames borrow bits from up to 511 bytes of earlier frames; at low VBR bit rates
// that reaches back many small frames, all of which a seek must decode first (the default
// of 4 leaves the first frames after a seek silent).
constexpr long kSeekPreroll = 16;

// Junk before the first frame (an unknown tag, a damaged start) is skipped up to this many
// bytes; a larger file with no MPEG audio in its head is not music.
constexpr long kResyncLimit = 256 * 1024;

mpg123_ssize_t ReadSource(void* source, void* buffer, size_t bytes) {
    return static_cast<FileSource*>(source)->Read(buffer, bytes);
}

off_t SeekSource(void* source, off_t offset, int whence) {
    return static_cast<FileSource*>(source)->Seek(offset, whence);
}

}  // namespace

void Mp3Decoder::HandleDeleter::operator()(mpg123_handle_struct* handle) const {
    mpg123_delete(handle);
}

Mp3Decoder::Mp3Decoder(FileSource source) : Decoder(std::move(source)) {}

Mp3Decoder::~Mp3Decoder() = default;

std::unique_ptr<Decoder> OpenMp3(FileSource source, FMOD_ERRORS& error) {
    auto decoder = std::make_unique<Mp3Decoder>(std::move(source));
    if (!decoder->Start(error)) return nullptr;
    return decoder;
}

bool Mp3Decoder::Start(FMOD_ERRORS& error) {
    error = FMOD_ERR_FILE_FORMAT;
    int status = MPG123_OK;
    handle_.reset(mpg123_new(nullptr, &status));
    if (!handle_) {
        error = FMOD_ERR_MEMORY;
        return false;
    }
    mpg123_handle* h = handle_.get();
    const bool headerFits = EncoderHeaderFitsFile(source_);
    // Gapless: encoder delay and padding from the LAME header are cut. ID3v2 tags are skipped
    // with a seek, never read, so a tag holding megabytes of pictures costs nothing. Mono is
    // widened to stereo here, which keeps everything after the decoder in one layout.
    const long flags = MPG123_GAPLESS | MPG123_QUIET | MPG123_SKIP_ID3V2 | MPG123_FORCE_STEREO;
    if (mpg123_param(h, MPG123_FLAGS, flags, 0) != MPG123_OK ||
        mpg123_param(h, MPG123_RESYNC_LIMIT, kResyncLimit, 0) != MPG123_OK ||
        mpg123_param(h, MPG123_INDEX_SIZE, -1000, 0) != MPG123_OK ||
        mpg123_param(h, MPG123_PREFRAMES, kSeekPreroll, 0) != MPG123_OK ||
        mpg123_format_none(h) != MPG123_OK) {
        return false;
    }
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) {
        mpg123_format(h, rates[i], MPG123_STEREO, MPG123_ENC_FLOAT_32);
    }
    if (mpg123_replace_reader_handle(h, ReadSource, SeekSource, nullptr) != MPG123_OK ||
        mpg123_open_handle(h, &source_) != MPG123_OK) {
        return false;
    }
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK || rate <= 0) {
        if (source_.failed()) error = FMOD_ERR_FILE_BAD;
        Fail(mpg123_strerror(h));
        return false;
    }
    rate_ = static_cast<int>(rate);
    // Without a LAME header the length from the first frames is only a guess, and a header
    // that describes a stream of another size (files joined, a file cut short) is wrong: the
    // frames are counted, which keeps the encoder delay and padding of the first header.
    long delay = -1;
    double unused = 0;
    mpg123_getstate(h, MPG123_ENC_DELAY, &delay, &unused);
    if ((delay < 0 || !headerFits) && mpg123_scan(h) != MPG123_OK) {
        if (source_.failed()) error = FMOD_ERR_FILE_BAD;
        Fail(mpg123_strerror(h));
        return false;
    }
    const off_t length = mpg123_length(h);
    length_ = length > 0 ? static_cast<std::int64_t>(length) : 0;
    error = FMOD_ERR_NONE;
    return true;
}

void Mp3Decoder::DecodeInto(std::span<float> room) {
    // The library decodes each frame from the start of the buffer it is given.
    if (room.size_bytes() < mpg123_outblock(handle_.get())) {
        own_.resize(std::max(own_.size(), mpg123_outblock(handle_.get()) / sizeof(float)));
        room = own_;
    }
    mpg123_replace_buffer(handle_.get(), room.data(), room.size_bytes());
}

std::span<const float> Mp3Decoder::Decode(std::span<float> room) {
    if (ended_) return {};
    mpg123_handle* h = handle_.get();
    // A frame may decode to nothing (the encoder delay of the first one); a few more find
    // the data. The library writes the samples where they are wanted: nothing is copied.
    for (int attempt = 0; attempt < 64; ++attempt) {
        DecodeInto(room);
        off_t frame = 0;
        unsigned char* audio = nullptr;
        std::size_t bytes = 0;
        const int status = mpg123_decode_frame(h, &frame, &audio, &bytes);
        if (status == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            if (mpg123_getformat(h, &rate, &channels, &encoding) == MPG123_OK && rate > 0) {
                rate_ = static_cast<int>(rate);
            }
            continue;
        }
        // Anything else than a decoded frame is MPG123_DONE, or an error that resyncing
        // could not get past: the data ends here.
        if (status != MPG123_OK) break;
        if (bytes == 0) continue;
        // A header whose frame count lied leaves the library cutting the encoder's padding at
        // the wrong place: nothing is given past the length that was counted.
        const auto frames = std::min<std::int64_t>(
            static_cast<std::int64_t>(bytes / sizeof(float) / 2), length_ - position_);
        if (frames <= 0) break;
        position_ += frames;
        return {reinterpret_cast<const float*>(audio), static_cast<std::size_t>(frames) * 2};
    }
    ended_ = true;
    return {};
}

bool Mp3Decoder::Seek(std::int64_t frame) {
    if (source_.failed()) return false;
    ended_ = false;
    // Whatever the library decodes while it seeks goes to a buffer of the decoder's own, never
    // to a room given earlier, which may have moved since.
    DecodeInto({});
    const off_t at = mpg123_seek(handle_.get(), static_cast<off_t>(frame), SEEK_SET);
    if (at < 0) ended_ = true;
    position_ = at < 0 ? length_ : static_cast<std::int64_t>(at);
    return !source_.failed();
}

}  // namespace gyrola::device::sound
