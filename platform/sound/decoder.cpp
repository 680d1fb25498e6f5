/*
 * Hands an opened source over to the opener of one format, which then owns the file and reports
 * its own errors through `error`, and keeps the first reason a decoder gives for failing.
 */
#include "sound/decoder.h"

#include "kernel/debug_trace.h"
#include "sound/format_decoders.h"
#include "sound/format_sniff.h"

namespace gyrola::device::sound {

void Decoder::Fail(std::string why) {
    if (!failure_.empty()) return;
    failure_ = why.empty() ? std::string("cannot be decoded") : std::move(why);
    DebugTrace("sound: %s: %s", source_.name().c_str(), failure_.c_str());
}

std::unique_ptr<Decoder> OpenDecoder(FileSource source, Formats formats, FMOD_ERRORS& error) {
    // The handheld's library took every file for MPEG audio; so does --formats mp3.
    if (formats == Formats::kMp3) return OpenMp3(std::move(source), error);
    switch (SniffFormat(source)) {
        case FileFormat::kMpeg:
            return OpenMp3(std::move(source), error);
        case FileFormat::kFlac:
            return OpenFlac(std::move(source), false, error);
        case FileFormat::kOggFlac:
            return OpenFlac(std::move(source), true, error);
        case FileFormat::kVorbis:
            return OpenVorbis(std::move(source), error);
        case FileFormat::kOpus:
            return OpenOpus(std::move(source), error);
        case FileFormat::kMp4:
            return OpenMp4(std::move(source), error);
    }
    // Reached only when the sniffed format matches no case; `source` was not moved from, so its
    // destructor closes the file.
    error = FMOD_ERR_FILE_FORMAT;
    return nullptr;
}

}  // namespace gyrola::device::sound
