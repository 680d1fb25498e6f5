#include "kernel/path_resolver.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "kernel/case_fold.h"
#include "kernel/utf.h"

namespace gyrola::device::storage {

namespace fs = std::filesystem;

namespace {

bool IsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

// The host name in `folder` that equals `name` ignoring case; the smallest one in code-unit
// order when several do, so that the choice does not depend on the folder's order.
std::optional<std::string> FindIgnoringCase(const fs::path& folder, std::u16string_view name) {
    std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir) return std::nullopt;
    std::optional<std::string> best;
    std::u16string bestWide;
    while (const dirent* entry = readdir(dir.get())) {
        const std::u16string wide = utf::HostNameToUtf16(entry->d_name);
        if (!EqualsIgnoringCase(wide, name)) continue;
        if (!best || wide < bestWide) {
            best = entry->d_name;
            bestWide = wide;
        }
    }
    return best;
}

std::optional<fs::path> RealPath(const fs::path& path) {
    std::unique_ptr<char, decltype(&std::free)> real(realpath(path.c_str(), nullptr), &std::free);
    if (!real) return std::nullopt;
    return fs::path(real.get());
}

}  // namespace

std::optional<std::vector<std::u16string_view>> SplitDevicePath(std::u16string_view path) {
    if (path.empty()) return std::nullopt;
    // Just one leading separator is dropped: `\Music\a` gives `Music` and `a`, while `\\Music`
    // leaves an empty first component and is refused. A lone `\` gives an empty list, which
    // Resolve turns into the root itself.
    if (IsSeparator(path.front())) path.remove_prefix(1);
    std::vector<std::u16string_view> parts;
    while (!path.empty()) {
        std::size_t end = 0;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        const std::u16string_view part = path.substr(0, end);
        if (part.empty() || part == u"." || part == u"..") return std::nullopt;
        if (part.find(u'\0') != std::u16string_view::npos) return std::nullopt;
        parts.push_back(part);
        path.remove_prefix(end < path.size() ? end + 1 : end);
    }
    return parts;
}

std::optional<fs::path> Resolve(const fs::path& root, std::u16string_view path) {
    const auto parts = SplitDevicePath(path);
    if (!parts) return std::nullopt;
    fs::path host = root;
    bool exists = true;  // every component so far is on the host
    for (const std::u16string_view part : *parts) {
        const auto name = utf::Utf16ToHostName(part);
        if (!name) return std::nullopt;
        fs::path candidate = host / *name;
        struct stat st {};
        bool found = exists && lstat(candidate.c_str(), &st) == 0;
        if (exists && !found) {
            if (const auto match = FindIgnoringCase(host, part)) {
                candidate = host / *match;
                found = lstat(candidate.c_str(), &st) == 0;
            }
        }
        exists = found;
        if (found && S_ISLNK(st.st_mode)) {
            // The user's own links are followed wherever they lead (music on another disk);
            // the device's paths still cannot climb out, having no `..`.
            const auto target = RealPath(candidate);
            if (!target) return std::nullopt;
            candidate = *target;
        }
        host = std::move(candidate);
    }
    return host;
}

}  // namespace gyrola::device::storage
