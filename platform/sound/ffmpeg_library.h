// FFmpeg's libavformat, libavcodec and libavutil are opened when a file first needs them, not
// when the program loads: a run that plays no MP4 never maps them and what they pull in. Their
// calls are made through the table LoadFfmpeg fills, never by name.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libavutil/log.h>
#include <libavutil/mathematics.h>
#include <libavutil/mem.h>
}

#include <string>

// Each libavformat call the MP4 decoder makes.
#define GYROLA_AVFORMAT_CALLS(X) \
    X(av_find_input_format)      \
    X(av_read_frame)             \
    X(av_seek_frame)             \
    X(avformat_alloc_context)    \
    X(avformat_close_input)      \
    X(avformat_free_context)     \
    X(avformat_open_input)       \
    X(avio_alloc_context)        \
    X(avio_context_free)

// Each libavcodec call.
#define GYROLA_AVCODEC_CALLS(X)      \
    X(av_packet_alloc)               \
    X(av_packet_free)                \
    X(av_packet_get_side_data)       \
    X(av_packet_unref)               \
    X(avcodec_alloc_context3)        \
    X(avcodec_find_decoder)          \
    X(avcodec_free_context)          \
    X(avcodec_open2)                 \
    X(avcodec_parameters_to_context) \
    X(avcodec_receive_frame)         \
    X(avcodec_send_packet)

// Each libavutil call.
#define GYROLA_AVUTIL_CALLS(X) \
    X(av_dict_get)             \
    X(av_frame_alloc)          \
    X(av_frame_free)           \
    X(av_free)                 \
    X(av_log_set_level)        \
    X(av_malloc)               \
    X(av_max_alloc)            \
    X(av_rescale_q)            \
    X(av_strdup)               \
    X(av_strerror)

namespace gyrola::device {

struct FfmpegCalls {
#define GYROLA_FFMPEG_POINTER(name) decltype(&::name) name = nullptr;
    GYROLA_AVFORMAT_CALLS(GYROLA_FFMPEG_POINTER)
    GYROLA_AVCODEC_CALLS(GYROLA_FFMPEG_POINTER)
    GYROLA_AVUTIL_CALLS(GYROLA_FFMPEG_POINTER)
#undef GYROLA_FFMPEG_POINTER
};

/// Opens the three libraries and finds each call, once; null with the reason when it cannot.
const FfmpegCalls* LoadFfmpeg(std::string* why);

}  // namespace gyrola::device
