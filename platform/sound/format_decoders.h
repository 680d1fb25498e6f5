// The decoder of each format, each in a file of its own on the format's own library. Each
// opens the music in `source` or returns null with `error` set to a library error code (and
// the library's own words said through Decoder::Fail).
#pragma once

#include <memory>

#include "sound/decoder.h"

namespace gyrola::device::sound {

/// MPEG audio on libmpg123 (mp3_decoder.cpp).
std::unique_ptr<Decoder> OpenMp3(FileSource source, FMOD_ERRORS& error);
/// FLAC, native or in Ogg, on libFLAC (flac_decoder.cpp).
std::unique_ptr<Decoder> OpenFlac(FileSource source, bool inOgg, FMOD_ERRORS& error);
/// Ogg Vorbis on libvorbisfile (vorbis_decoder.cpp).
std::unique_ptr<Decoder> OpenVorbis(FileSource source, FMOD_ERRORS& error);
/// Ogg Opus on libopusfile, at 48 kHz (opus_decoder.cpp).
std::unique_ptr<Decoder> OpenOpus(FileSource source, FMOD_ERRORS& error);
/// AAC and ALAC in MP4 on FFmpeg's libavformat and libavcodec (mp4_decoder.cpp).
std::unique_ptr<Decoder> OpenMp4(FileSource source, FMOD_ERRORS& error);

}  // namespace gyrola::device::sound
