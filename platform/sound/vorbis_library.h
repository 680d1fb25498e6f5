// libvorbisfile is opened when a file first needs it, not when the program loads: a run that
// plays no Ogg Vorbis never maps it and the libraries it pulls in. Its calls are made through
// the table LoadVorbis fills, never by name.
#pragma once

// The header's ready-made callbacks read through stdio; the decoder reads through its source.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <string>

// Each libvorbisfile call the Vorbis decoder makes.
#define GYROLA_VORBIS_CALLS(X) \
    X(ov_clear)                \
    X(ov_comment)              \
    X(ov_info)                 \
    X(ov_open_callbacks)       \
    X(ov_pcm_seek)             \
    X(ov_pcm_total)            \
    X(ov_read_float)

namespace gyrola::device::sound {

struct VorbisCalls {
#define GYROLA_VORBIS_POINTER(name) decltype(&::name) name = nullptr;
    GYROLA_VORBIS_CALLS(GYROLA_VORBIS_POINTER)
#undef GYROLA_VORBIS_POINTER
};

/// Opens libvorbisfile and finds each call, once; null with the reason when it cannot.
const VorbisCalls* LoadVorbis(std::string* why);

}  // namespace gyrola::device::sound
