// One music file decoded to 32-bit float stereo frames at the file's own rate: exact length
// (encoder delay and padding removed), sample-exact seeking. One implementation per format, each
// in its own file on the format's own library; OpenDecoder chooses it from the file's first
// bytes, never from its name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "sound/file_source.h"

namespace gyrola::device::sound {

/// The formats the library plays; kAll also those the handheld's library did not.
enum class Formats { kMp3, kAll };

/// A tag field of a file's own tags, as Vorbis comments name them: an upper-case name
/// ("TITLE", "ARTIST", "ALBUM", "GENRE") and a UTF-8 value. A name may come more than once.
struct TagField {
    std::string name;
    std::string value;
};

class Decoder {
  public:
    /// Samples of a block that fits every room the decoders are given, in stereo.
    static constexpr std::size_t kFrameSamples = 2 * 1152;

    virtual ~Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    int rate() const { return rate_; }
    /// Frames in the whole file, exact.
    std::int64_t length() const { return length_; }
    /// The file's own tags; empty for MPEG audio, whose ID3 tags the program reads itself.
    const std::vector<TagField>& tags() const { return tags_; }
    /// The format library's own words for why the file could not be opened or decoded on;
    /// empty while nothing failed.
    const std::string& failure() const { return failure_; }

    /// Decodes the next block: its interleaved stereo samples, valid until the next call;
    /// empty at the end of the data or after a failure (see ended(), fileFailed()). The samples
    /// are written at the start of `room` when a block fits there, else they stay in the
    /// decoder's own buffer.
    virtual std::span<const float> Decode(std::span<float> room = {}) = 0;
    /// Moves to `frame`; the next Decode starts exactly there. False when the file failed.
    virtual bool Seek(std::int64_t frame) = 0;

    bool ended() const { return ended_; }
    /// True once the file could no longer be read (as opposed to a normal end).
    bool fileFailed() const { return source_.failed(); }
    /// Checks the file without reading: true while it is still there and whole.
    bool CheckFile() { return source_.Check(); }
    /// Makes the file unreadable from now on.
    void FailFile() { source_.MarkFailed(); }
    /// Bytes of the file read so far.
    std::int64_t bytesRead() const { return source_.bytesRead(); }

    /// Records why the file cannot be opened or decoded on, in the format library's own words,
    /// and says it in one trace line (DebugTrace); only the first failure of a file is said.
    void Fail(std::string why);

  protected:
    explicit Decoder(FileSource source) : source_(std::move(source)) {}

    FileSource source_;  // must outlive the format library's handle, which reads through it
    int rate_ = 0;
    std::int64_t length_ = 0;
    bool ended_ = false;
    std::vector<TagField> tags_;
    std::string failure_;
};

/// Opens the music in `source` with the decoder its first bytes call for, among `formats`;
/// null (with `error` set to a library error code) when it holds none that plays.
std::unique_ptr<Decoder> OpenDecoder(FileSource source, Formats formats, FMOD_ERRORS& error);

}  // namespace gyrola::device::sound
