// The objects behind kernel handles: open files and folder searches.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace gyrola::device {

/// Owns one host file descriptor.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { Reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void Reset(int fd = -1) {
        if (fd_ >= 0) close(fd_);
        fd_ = fd;
    }

  private:
    int fd_ = -1;
};

/// A file opened for reading with CreateFileW.
struct OpenFile {
    UniqueFd fd;
    std::uint64_t position = 0;  // where the next ReadFile starts
};

/// One name a search returns.
struct FoundName {
    std::u16string name;  // as the device shows it
    std::string host;     // the host's bytes, to stat it
};

/// A folder search: the matching names, taken when it starts and sorted, returned one by one.
struct Search {
    UniqueFd folder;  // the folder searched; names are looked up relative to it
    std::vector<FoundName> names;
    std::size_t next = 0;  // index of the next name to return
};

using KernelObject = std::variant<OpenFile, Search>;

}  // namespace gyrola::device
