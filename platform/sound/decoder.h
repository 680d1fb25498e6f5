// One MPEG audio file decoded by libmpg123 to 32-bit float stereo frames at the file's own
// rate: exact length (encoder delay and padding removed), sample-exact seeking.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "sound/file_source.h"

struct mpg123_handle_struct;

namespace gyrola::device::sound {

class Decoder {
  public:
    /// Samples of the longest MPEG frame, in stereo.
    static constexpr std::size_t kFrameSamples = 2 * 1152;

    /// Opens the MPEG audio in `source`; null (with `error` set to a library error code) when
    /// it holds none.
    static std::unique_ptr<Decoder> Open(FileSource source, FMOD_ERRORS& error);
    ~Decoder();
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    int rate() const { return rate_; }
    /// Frames in the whole file: from its encoder header when it has one, else from a scan.
    std::int64_t length() const { return length_; }

    /// Decodes the next MPEG frame: its interleaved stereo samples, valid until the next call;
    /// empty at the end of the data or after a failure (see ended(), fileFailed()). Damaged
    /// frames are skipped. The samples are written at the start of `room` when a frame fits
    /// there (kFrameSamples always does), else they stay in the decoder's own buffer.
    std::span<const float> Decode(std::span<float> room = {});
    /// Moves to `frame`; the next Read starts exactly there. False when the file failed.
    bool Seek(std::int64_t frame);

    bool ended() const { return ended_; }
    /// True once the file could no longer be read (as opposed to a normal end).
    bool fileFailed() const { return source_.failed(); }
    /// Checks the file without reading: true while it is still there and whole.
    bool CheckFile() { return source_.Check(); }
    /// Makes the file unreadable from now on.
    void FailFile() { source_.MarkFailed(); }
    /// Bytes of the file read so far.
    std::int64_t bytesRead() const { return source_.bytesRead(); }

    /// Use Open(); public for std::make_unique.
    explicit Decoder(FileSource source);

  private:
    struct HandleDeleter {
        void operator()(mpg123_handle_struct* handle) const;
    };
    using Handle = std::unique_ptr<mpg123_handle_struct, HandleDeleter>;

    bool Start(FMOD_ERRORS& error);
    void DecodeInto(std::span<float> room);

    FileSource source_;  // must outlive the handle, which reads through it
    Handle handle_;
    int rate_ = 0;
    std::int64_t length_ = 0;
    bool ended_ = false;
    std::vector<float> own_;  // where a frame too large for the room given is decoded
};

}  // namespace gyrola::device::sound
