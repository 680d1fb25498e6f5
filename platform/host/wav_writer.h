// A RIFF PCM (16-bit) WAV file written as sound arrives, into a temporary file beside it that
// Commit renames into place; a run that fails leaves the previous file as it was. The header
// is kept true after every append, so a run that dies midway still leaves a readable
// temporary file of what was written. A pipe ("-", the standard output) gets a streamed WAV:
// one header that gives the largest sizes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "host/output_file.h"

namespace gyrola::device {

class WavWriter {
  public:
    /// Starts the temporary file of `file`; check ok() and error() for the outcome.
    WavWriter(const std::filesystem::path& file, int rate, int channels);

    /// Appends interleaved samples; false (with error() set) when the write failed or the
    /// file would pass the 4 GiB that a RIFF header can describe. Nothing more is written
    /// after a failure.
    bool Append(std::span<const std::int16_t> samples);

    /// Puts the file in place; false (with error() set) when it cannot be.
    bool Commit() { return file_.Commit(); }

    bool ok() const { return file_.ok(); }
    const std::string& error() const { return file_.error(); }
    /// Where the samples go until Commit.
    const std::filesystem::path& writingPath() const { return file_.writingPath(); }
    int rate() const { return rate_; }
    int channels() const { return channels_; }
    std::uint64_t dataBytes() const { return dataBytes_; }

  private:
    bool WriteHeader();

    OutputFile file_;
    bool seekable_ = true;  // false for a pipe: the header is written once
    int rate_;
    int channels_;
    std::uint64_t dataBytes_ = 0;
};

}  // namespace gyrola::device
