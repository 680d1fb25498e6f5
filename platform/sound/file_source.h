// The bytes of one stream's file, read for the decoder. Knows when the file can no longer be
// read: a read error, or the file cut shorter than it was at open. A file removed or replaced
// while open is still there to read, and plays to its end.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "win/sound.h"

namespace gyrola::device::sound {

class FileSource {
  public:
    /// Opens `path` for reading the bytes [offset, offset + length); length 0 reads to the
    /// end. Nothing (with `error` set to a library error code) when it cannot be opened.
    static std::optional<FileSource> Open(const std::filesystem::path& path, std::int64_t offset,
                                          std::int64_t length, FMOD_ERRORS& error);

    FileSource(FileSource&& other) noexcept;
    FileSource& operator=(FileSource&&) = delete;
    FileSource(const FileSource&) = delete;
    ~FileSource();

    /// Like POSIX read within the window: bytes read, 0 at its end, -1 once the file failed.
    ssize_t Read(void* buffer, std::size_t bytes);
    /// Like POSIX lseek within the window; -1 on failure.
    off_t Seek(off_t offset, int whence);

    /// Checks that the file is still there and whole; false once it failed (and from then on).
    bool Check();
    /// Makes every later read fail, as if the storage holding the file had gone.
    void MarkFailed() { failed_ = true; }
    bool failed() const { return failed_; }
    /// Bytes read so far.
    std::int64_t bytesRead() const { return bytesRead_; }
    /// The path it was opened with, for messages.
    const std::string& name() const { return name_; }

  private:
    FileSource(int fd, std::int64_t begin, std::int64_t end, std::int64_t fileSize,
               std::string name);
    bool Refill();

    int fd_;
    std::int64_t begin_;     // first byte of the window in the file
    std::int64_t end_;       // one past its last byte
    std::int64_t pos_;       // read position, relative to begin_
    std::int64_t fileSize_;  // size of the file at open; a smaller one means it was cut
    std::vector<char> buffer_ = std::vector<char>(8192);  // read ahead, a few MPEG frames
    std::int64_t bufferStart_ = 0;                        // window position of buffer_[0]
    std::size_t bufferFill_ = 0;                          // bytes of buffer_ in use
    std::int64_t bytesRead_ = 0;
    bool failed_ = false;
    std::string name_;
};

}  // namespace gyrola::device::sound
