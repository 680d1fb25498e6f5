#include "sound/file_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

namespace gyrola::device::sound {

std::optional<FileSource> FileSource::Open(const std::filesystem::path& path, std::int64_t offset,
                                           std::int64_t length, FMOD_ERRORS& error) {
    // Without O_NONBLOCK a named pipe would block the open until something writes to it;
    // it is refused below as no regular file. A regular file reads the same either way.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = (errno == ENOENT || errno == ENOTDIR) ? FMOD_ERR_FILE_NOTFOUND : FMOD_ERR_FILE_BAD;
        return std::nullopt;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        error = S_ISDIR(st.st_mode) ? FMOD_ERR_FILE_NOTFOUND : FMOD_ERR_FILE_BAD;
        return std::nullopt;
    }
    const std::int64_t size = st.st_size;
    const std::int64_t begin = std::min(offset, size);
    const std::int64_t end = length > 0 ? std::min(size, begin + length) : size;
    return FileSource(fd, begin, end, size, path.string());
}

FileSource::FileSource(int fd, std::int64_t begin, std::int64_t end, std::int64_t fileSize,
                       std::string name)
    : fd_(fd), begin_(begin), end_(end), pos_(0), fileSize_(fileSize), name_(std::move(name)) {}

FileSource::FileSource(FileSource&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)),
      begin_(other.begin_),
      end_(other.end_),
      pos_(other.pos_),
      fileSize_(other.fileSize_),
      buffer_(std::move(other.buffer_)),
      bufferStart_(other.bufferStart_),
      bufferFill_(other.bufferFill_),
      bytesRead_(other.bytesRead_),
      failed_(other.failed_),
      name_(std::move(other.name_)) {}

FileSource::~FileSource() {
    if (fd_ >= 0) ::close(fd_);
}

bool FileSource::Check() {
    if (failed_) return false;
    struct stat st {};
    // An open file plays to its end when it is removed or replaced (a tag editor's rename, a
    // sync tool): it is still there to read. Only one cut shorter under the reader fails.
    if (::fstat(fd_, &st) != 0 || st.st_size < fileSize_) failed_ = true;
    return !failed_;
}

ssize_t FileSource::Read(void* buffer, std::size_t bytes) {
    if (failed_) return -1;
    const std::int64_t left = end_ - begin_ - pos_;
    const auto want = static_cast<std::size_t>(std::clamp<std::int64_t>(
        left, 0, static_cast<std::int64_t>(std::min<std::size_t>(bytes, SSIZE_MAX))));
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < want) {
        const std::int64_t at = pos_ - bufferStart_;
        if (at < 0 || at >= static_cast<std::int64_t>(bufferFill_)) {
            if (!Refill()) return -1;
            continue;
        }
        const std::size_t n = std::min(want - done, bufferFill_ - static_cast<std::size_t>(at));
        std::memcpy(out + done, buffer_.data() + at, n);
        done += n;
        pos_ += static_cast<std::int64_t>(n);
    }
    return static_cast<ssize_t>(done);
}

bool FileSource::Refill() {
    // Each refill checks the file first: reads stop once it is gone or cut.
    if (!Check()) return false;
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(buffer_.size()), end_ - begin_ - pos_));
    ssize_t n = 0;
    do {
        n = ::pread(fd_, buffer_.data(), want, static_cast<off_t>(begin_ + pos_));
    } while (n < 0 && errno == EINTR);
    // Nothing where the file had bytes at open: it was cut while we read it.
    if (n <= 0) {
        failed_ = true;
        return false;
    }
    bufferStart_ = pos_;
    bufferFill_ = static_cast<std::size_t>(n);
    bytesRead_ += n;
    return true;
}

off_t FileSource::Seek(off_t offset, int whence) {
    std::int64_t base = 0;
    if (whence == SEEK_CUR) base = pos_;
    if (whence == SEEK_END) base = end_ - begin_;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END) return -1;
    const std::int64_t target = base + offset;
    if (target < 0) return -1;
    pos_ = target;
    return static_cast<off_t>(pos_);
}

}  // namespace gyrola::device::sound
