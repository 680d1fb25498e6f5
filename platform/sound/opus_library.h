// libopusfile is opened when a file first needs it, not when the program loads: a run that
// plays no Opus never maps it nor libopus. Its calls are made through the table LoadOpusFile
// fills, never by name.
#pragma once

#include <opusfile.h>

#include <string>

// Each libopusfile call the Opus decoder makes.
#define GYROLA_OPUSFILE_CALLS(X) \
    X(op_free)                   \
    X(op_open_callbacks)         \
    X(op_pcm_seek)               \
    X(op_pcm_total)              \
    X(op_read_float_stereo)      \
    X(op_tags)

namespace gyrola::device::sound {

struct OpusFileCalls {
#define GYROLA_OPUSFILE_POINTER(name) decltype(&::name) name = nullptr;
    GYROLA_OPUSFILE_CALLS(GYROLA_OPUSFILE_POINTER)
#undef GYROLA_OPUSFILE_POINTER
};

/// Opens libopusfile and finds each call, once; null with the reason when it cannot.
const OpusFileCalls* LoadOpusFile(std::string* why);

}  // namespace gyrola::device::sound
