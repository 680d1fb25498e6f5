// libFLAC is opened when the first FLAC file is played, not when the program loads: a run that
// plays none never maps it. Its calls are made through the table LoadFlac fills, never by name.
#pragma once

#include <FLAC/stream_decoder.h>

#include <string>

// Each libFLAC call the FLAC decoder makes, and the library's tables of its own words for its
// init statuses and decode errors.
#define GYROLA_FLAC_CALLS(X)                              \
    X(FLAC__stream_decoder_delete)                        \
    X(FLAC__stream_decoder_flush)                         \
    X(FLAC__stream_decoder_get_resolved_state_string)     \
    X(FLAC__stream_decoder_get_state)                     \
    X(FLAC__stream_decoder_init_ogg_stream)               \
    X(FLAC__stream_decoder_init_stream)                   \
    X(FLAC__stream_decoder_new)                           \
    X(FLAC__stream_decoder_process_single)                \
    X(FLAC__stream_decoder_process_until_end_of_metadata) \
    X(FLAC__stream_decoder_reset)                         \
    X(FLAC__stream_decoder_seek_absolute)                 \
    X(FLAC__stream_decoder_set_metadata_respond)          \
    X(FLAC__StreamDecoderErrorStatusString)               \
    X(FLAC__StreamDecoderInitStatusString)

namespace gyrola::device::sound {

struct FlacCalls {
#define GYROLA_FLAC_POINTER(name) decltype(&::name) name = nullptr;
    GYROLA_FLAC_CALLS(GYROLA_FLAC_POINTER)
#undef GYROLA_FLAC_POINTER
};

/// Opens libFLAC and finds each call, once; null with the reason when it cannot.
const FlacCalls* LoadFlac(std::string* why);

}  // namespace gyrola::device::sound
