// A RIFF PCM (16-bit) WAV file written as sound arrives. The header is kept true after every
// append, so a run that dies midway still leaves a readable file of what was written.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace gyrola::device {

class WavWriter {
  public:
    /// Creates (or truncates) `file`; check ok() and error() for the outcome.
    WavWriter(const std::filesystem::path& file, int rate, int channels);

    /// Appends interleaved samples; false (with error() set) when the write failed or the
    /// file would pass the 4 GiB that a RIFF header can describe. Nothing more is written
    /// after a failure.
    bool Append(std::span<const std::int16_t> samples);

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    int rate() const { return rate_; }
    int channels() const { return channels_; }
    std::uint64_t dataBytes() const { return dataBytes_; }

  private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };

    bool WriteHeader();
    bool Fail(const std::string& what);

    std::filesystem::path path_;
    std::unique_ptr<std::FILE, Closer> file_;
    int rate_;
    int channels_;
    std::uint64_t dataBytes_ = 0;
    std::string error_;
};

}  // namespace gyrola::device
