#include "host/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "host/quote.h"

namespace gyrola::device {

namespace {

constexpr int kNameTries = 100;

std::string RandomSuffix(std::mt19937& random) {
    static constexpr char kDigits[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 8; ++i) suffix.push_back(kDigits[random() % (sizeof kDigits - 1)]);
    return suffix;
}

}  // namespace

OutputFile::OutputFile(std::filesystem::path file) : path_(std::move(file)) {
    // "-" is the standard output, written as it is.
    if (path_ == "-") {
        const int fd = dup(STDOUT_FILENO);
        file_ = fd >= 0 ? fdopen(fd, "wb") : nullptr;
        if (!file_) {
            Fail(std::strerror(errno));
            if (fd >= 0) close(fd);
        }
        return;
    }
    // A link is followed, so that the file it names is replaced, not the link.
    std::error_code ec;
    std::filesystem::path target = path_;
    if (std::filesystem::is_symlink(path_, ec)) {
        if (auto real = std::filesystem::canonical(path_, ec); !ec) target = real;
    }
    // What is not a plain file (a device, a pipe) is written as it is: renaming over it
    // would replace it.
    struct stat st {};
    if (stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        file_ = std::fopen(target.c_str(), "wb");
        if (!file_) Fail(std::strerror(errno));
        return;
    }
    target_ = target;
    std::mt19937 random(std::random_device{}());
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::string stem = ".";  // appended, not `"." + string`, which g++ 12 misjudges (-Wrestrict)
    stem += target.filename().string();
    stem += ".";
    int fd = -1;
    for (int i = 0; i < kNameTries && fd < 0; ++i) {
        temp_ = folder / (stem + RandomSuffix(random));
        // 0666 less the umask, as a plain new file gets.
        fd = open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        temp_.clear();
        Fail(std::strerror(errno));
        return;
    }
    file_ = fdopen(fd, "wb");
    if (!file_) {
        Fail(std::strerror(errno));
        close(fd);
    }
}

OutputFile::~OutputFile() {
    if (file_) std::fclose(file_);
    if (!temp_.empty()) unlink(temp_.c_str());
}

bool OutputFile::Fail(const std::string& what) {
    if (error_.empty()) error_ = "cannot write " + Printable(path_.string()) + ": " + what;
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    return false;
}

bool OutputFile::Commit() {
    if (!file_) return false;
    if (std::fflush(file_) != 0 || (!temp_.empty() && fsync(fileno(file_)) != 0)) {
        return Fail(std::strerror(errno));
    }
    const int closed = std::fclose(file_);
    file_ = nullptr;
    if (closed != 0) return Fail(std::strerror(errno));
    if (temp_.empty()) return true;  // written in place
    if (rename(temp_.c_str(), target_.c_str()) != 0) return Fail(std::strerror(errno));
    temp_.clear();
    return true;
}

}  // namespace gyrola::device
