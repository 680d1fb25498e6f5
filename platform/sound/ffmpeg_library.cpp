#include "sound/ffmpeg_library.h"

#include "core/run_time_library.h"

namespace gyrola::device {

namespace {

constexpr std::size_t kMostBlockBytes = std::size_t{128} << 20;

}  // namespace

const FfmpegCalls* LoadFfmpeg(std::string* why) {
    return LoadRunTimeCalls<FfmpegCalls>(
        [](FfmpegCalls& calls, std::string& failure) {
            // Debian 12's FFmpeg 5.1: libavformat.so.59 needs the other two of the same release.
            constexpr const char* kFormat = "libavformat.so.59";
            constexpr const char* kCodec = "libavcodec.so.59";
            constexpr const char* kUtil = "libavutil.so.57";
            void* format = OpenRunTimeLibrary(kFormat, failure);
            void* codec = format ? OpenRunTimeLibrary(kCodec, failure) : nullptr;
            void* util = codec ? OpenRunTimeLibrary(kUtil, failure) : nullptr;
            if (!util) return;
            const auto find = [&](void* library, const char* soname, const char* name, auto& call) {
                FindRunTimeCall(library, soname, name, call, failure);
            };
#define GYROLA_FIND_FORMAT(name) find(format, kFormat, #name, calls.name);
#define GYROLA_FIND_CODEC(name) find(codec, kCodec, #name, calls.name);
#define GYROLA_FIND_UTIL(name) find(util, kUtil, #name, calls.name);
            GYROLA_AVFORMAT_CALLS(GYROLA_FIND_FORMAT)
            GYROLA_AVCODEC_CALLS(GYROLA_FIND_CODEC)
            GYROLA_AVUTIL_CALLS(GYROLA_FIND_UTIL)
#undef GYROLA_FIND_FORMAT
#undef GYROLA_FIND_CODEC
#undef GYROLA_FIND_UTIL
            if (!failure.empty()) return;
            // The libraries' own messages would go to stderr: their failures are said once,
            // through the decoder's trace line, instead.
            calls.av_log_set_level(AV_LOG_QUIET);
            // A count in a damaged file can ask the demuxer for gigabytes, which it would zero:
            // no one block may be larger than the index of a track of a day and more.
            calls.av_max_alloc(kMostBlockBytes);
        },
        why);
}

}  // namespace gyrola::device
