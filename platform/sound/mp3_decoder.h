// MPEG audio decoded by libmpg123: exact length from the LAME/Xing header, or by counting
// frames when the header disagrees with the file; encoder delay and padding removed;
// frame-accurate seeking.
#pragma once

#include <memory>

#include "sound/decoder.h"

struct mpg123_handle_struct;

namespace gyrola::device::sound {

class Mp3Decoder final : public Decoder {
  public:
    /// Use OpenMp3(); public for std::make_unique.
    explicit Mp3Decoder(FileSource source);
    ~Mp3Decoder() override;

    bool Start(FMOD_ERRORS& error);

    /// One MPEG frame a call; damaged frames are skipped. A frame always fits kFrameSamples.
    std::span<const float> Decode(std::span<float> room = {}) override;
    bool Seek(std::int64_t frame) override;

  private:
    struct HandleDeleter {
        void operator()(mpg123_handle_struct* handle) const;
    };
    using Handle = std::unique_ptr<mpg123_handle_struct, HandleDeleter>;

    void DecodeInto(std::span<float> room);

    Handle handle_;
    std::int64_t position_ = 0;  // frame of the next sample decoded
    std::vector<float> own_;     // where a frame too large for the room given is decoded
};

}  // namespace gyrola::device::sound
