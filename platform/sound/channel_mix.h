// Decoded sound of any channel count made into the library's one layout, interleaved stereo.
#pragma once

#include <cstddef>
#include <span>

namespace gyrola::device::sound {

/// How a format orders the channels of a file with more than two.
enum class ChannelOrder {
    kWave,    // FLAC, WAV, MP4 (FFmpeg's native order): L R C LFE, then back and side pairs
    kVorbis,  // Vorbis and Opus: L C R for three or more, then back and side pairs, LFE last
};

/// Writes `frames` frames of `channels` channels from `in` (interleaved) to `out` as
/// interleaved stereo: mono goes to both sides, stereo as it is, more channels are mixed down
/// (centre and surrounds at -3 dB, LFE left out) and scaled so that a full-scale signal in
/// every channel stays within full scale. `out` holds 2 * frames samples and may be `in` only
/// for one or two channels.
void ToStereo(std::span<const float> in, int channels, ChannelOrder order, std::size_t frames,
              std::span<float> out);

/// The same from one buffer a channel (planar), as FFmpeg and libFLAC give them.
void PlanarToStereo(std::span<const float* const> planes, ChannelOrder order, std::size_t frames,
                    std::span<float> out);

}  // namespace gyrola::device::sound
