// An output file (a screenshot, a WAV) written beside its final name and renamed over it only
// once complete, so that a write that fails leaves the previous file as it was. A device or
// a pipe is written directly, and so is "-", the standard output.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>

namespace gyrola::device {

class OutputFile {
  public:
    /// Creates a new temporary file in the folder of `file`; check ok() and error().
    explicit OutputFile(std::filesystem::path file);
    /// Removes the temporary file unless it was committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    /// The open temporary file; null once failed or committed.
    std::FILE* get() const { return file_; }
    /// Where the data goes until it is committed (empty when written in place).
    const std::filesystem::path& writingPath() const { return temp_; }
    bool ok() const { return error_.empty(); }
    /// "cannot write FILE: reason" after the first failure.
    const std::string& error() const { return error_; }

    /// Records the first failure (`what`, the reason) and closes the file; returns false.
    bool Fail(const std::string& what);
    /// Flushes the data to the disk and renames the file into place; false (error() set) on
    /// failure, and after an earlier failure.
    bool Commit();

  private:
    std::filesystem::path path_;    // as given, for messages
    std::filesystem::path target_;  // the plain file to replace (a link followed)
    std::filesystem::path temp_;    // empty when writing in place
    std::FILE* file_ = nullptr;
    std::string error_;
};

}  // namespace gyrola::device
