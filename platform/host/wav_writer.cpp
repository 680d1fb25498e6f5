#include "host/wav_writer.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

namespace gyrola::device {

namespace {

// 12 bytes of RIFF header, 24 of format chunk and 8 of data chunk header.
constexpr std::uint64_t kHeaderBytes = 44;
// The RIFF chunk size is 32 bits and counts everything after its own 8 bytes.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - (kHeaderBytes - 8);

void Put16(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* at, std::uint32_t v) {
    Put16(at, v & 0xFFFF);
    Put16(at + 2, v >> 16);
}

}  // namespace

WavWriter::WavWriter(const std::filesystem::path& file, int rate, int channels)
    : file_(file), rate_(rate), channels_(channels) {
    if (!file_.ok()) return;
    // A pipe cannot be rewound to keep the sizes true: it is told the most a WAV can hold, as
    // streamed WAVs are, and its header is written once.
    seekable_ = std::fseek(file_.get(), 0, SEEK_CUR) == 0;
    WriteHeader();
}

bool WavWriter::WriteHeader() {
    std::array<std::uint8_t, kHeaderBytes> h{};
    const auto data = static_cast<std::uint32_t>(seekable_ ? dataBytes_ : kMaxDataBytes);
    const auto blockAlign = static_cast<std::uint32_t>(channels_ * 2);
    std::memcpy(&h[0], "RIFF", 4);
    Put32(&h[4], seekable_ ? static_cast<std::uint32_t>(kHeaderBytes - 8) + data : 0xFFFFFFFFu);
    std::memcpy(&h[8], "WAVEfmt ", 8);
    Put32(&h[16], 16);  // size of the format chunk
    Put16(&h[20], 1);   // PCM
    Put16(&h[22], static_cast<std::uint32_t>(channels_));
    Put32(&h[24], static_cast<std::uint32_t>(rate_));
    Put32(&h[28], static_cast<std::uint32_t>(rate_) * blockAlign);
    Put16(&h[32], blockAlign);
    Put16(&h[34], 16);  // bits per sample
    std::memcpy(&h[36], "data", 4);
    Put32(&h[40], data);
    std::FILE* f = file_.get();
    if (!seekable_) {
        if (std::fwrite(h.data(), 1, h.size(), f) != h.size() || std::fflush(f) != 0) {
            return file_.Fail(std::strerror(errno));
        }
        return true;
    }
    if (std::fseek(f, 0, SEEK_SET) != 0 || std::fwrite(h.data(), 1, h.size(), f) != h.size() ||
        std::fseek(f, 0, SEEK_END) != 0 || std::fflush(f) != 0) {
        return file_.Fail(std::strerror(errno));
    }
    return true;
}

bool WavWriter::Append(std::span<const std::int16_t> samples) {
    if (!ok()) return false;
    if (samples.empty()) return true;
    const std::uint64_t bytes = samples.size_bytes();
    if (dataBytes_ + bytes > kMaxDataBytes) {
        return file_.Fail("the file has reached the WAV size limit");
    }
    // Samples go out little-endian whatever the host's order.
    std::vector<std::uint8_t> out(bytes);
    for (size_t i = 0; i < samples.size(); ++i) {
        Put16(&out[2 * i], static_cast<std::uint16_t>(samples[i]));
    }
    if (std::fwrite(out.data(), 1, out.size(), file_.get()) != out.size()) {
        return file_.Fail(std::strerror(errno));
    }
    dataBytes_ += bytes;
    return seekable_ ? WriteHeader() : true;
}

}  // namespace gyrola::device
