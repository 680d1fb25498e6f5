// FindFirstFileW, FindNextFileW and FindClose: folder search below the storage folder.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <string>
#include <string_view>

#include "core/device.h"
#include "kernel/case_fold.h"
#include "kernel/kernel_state.h"
#include "kernel/path_resolver.h"
#include "kernel/storage.h"
#include "kernel/utf.h"
#include "win/kernel.h"

namespace gyrola::device {

namespace fs = std::filesystem;

namespace {

// closedir also closes the descriptor that fdopendir took over.
struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

// Whether `name` matches the case-folded `pattern`: `*` stands for any run of units and `?`
// for any one. `*.*` matches every name, with a dot or without, as on the device.
bool Matches(std::u16string_view pattern, std::u16string_view name) {
    if (pattern == u"*" || pattern == u"*.*") return true;
    // Only the latest `*` is ever retried. `star` is its place in the pattern and `resume` the
    // name index where its run ends. For `a*bc` and `abbc`, the first `b` matches, `c` then fails
    // on the second `b`, so the run grows by one unit and `bc` matches from index 2.
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t star = std::u16string_view::npos;
    std::size_t resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == FoldUnit(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = n;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    // Trailing stars stand for an empty run, so `a*` matches `a`; other leftovers mean the name
    // was too short, as with `ab?` and `ab`.
    return p == pattern.size();
}

// Whether the device can show this host entry: a symbolic link must lead somewhere (wherever
// that is: the user's own links are followed); anything else is shown.
bool Reachable(const dirent& entry, int folder, const fs::path& folderPath) {
    unsigned type = entry.d_type;
    // Some file systems do not report a type, so it is looked up. Only link or not matters here,
    // hence DT_REG for everything else.
    if (type == DT_UNKNOWN) {
        struct stat st {};
        if (fstatat(folder, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
        type = S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
    }
    if (type != DT_LNK) return true;
    // realpath follows the whole chain and fails on a dangling or circular link. It allocates its
    // result with malloc, hence std::free.
    std::unique_ptr<char, decltype(&std::free)> real(
        realpath((folderPath / entry.d_name).c_str(), nullptr), &std::free);
    return real != nullptr;
}

// The names of `folder` that match `pattern` and that the device can express: valid UTF-8,
// no `\`, at most MAX_PATH - 1 units. Sorted ignoring case, then by code unit.
std::vector<FoundName> ScanFolder(int folder, const fs::path& folderPath,
                                  std::u16string_view pattern) {
    std::vector<FoundName> names;
    // closedir would close the caller's descriptor, which the search keeps for NextEntry, so the
    // scan works on a duplicate.
    const int scanFd = fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (scanFd < 0) return names;
    std::unique_ptr<DIR, DirCloser> dir(fdopendir(scanFd));
    if (!dir) {
        // fdopendir owns the descriptor only when it succeeds.
        close(scanFd);
        return names;
    }
    const std::u16string foldedPattern = FoldText(pattern);
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view host(entry->d_name);
        if (host == "." || host == "..") continue;
        std::u16string name = utf::HostNameToUtf16(host);
        // The limit leaves room for the terminator in cFileName; a `\` in a name would read as a
        // separator.
        if (name.size() > MAX_PATH - 1 || name.find(u'\\') != std::u16string::npos) continue;
        if (!Matches(foldedPattern, name)) continue;
        // Tested last, as it may have to ask the file system, while the tests above work on the
        // name alone.
        if (!Reachable(*entry, folder, folderPath)) continue;
        names.push_back({std::move(name), std::string(host)});
    }
    // Sorted through an index, so that each name moves once. Each name's folded units are
    // laid out once as big-endian byte pairs, whose byte order is the order of the units: the
    // comparisons are then plain memory compares.
    std::size_t keyBytes = 0;
    for (const FoundName& found : names) keyBytes += 2 * found.name.size();
    std::string keys(keyBytes, '\0');
    std::vector<std::size_t> keyEnds(names.size());
    char* out = keys.data();
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (const char16_t unit : names[i].name) {
            // High byte first: 0x00FF gives 00 FF and sorts below 0x0101, which gives 01 01. Low
            // byte first would reverse the two.
            const char16_t folded = FoldUnit(unit);
            *out++ = static_cast<char>(folded >> 8);
            *out++ = static_cast<char>(folded & 0xFF);
        }
        keyEnds[i] = static_cast<std::size_t>(out - keys.data());
    }
    // The views point into `keys`, which must not change size from here on. Names of 3 and 5 units
    // have key ends 6 and 16, so their keys are bytes 0 to 5 and 6 to 15.
    std::vector<std::string_view> key(names.size());
    for (std::size_t i = 0, begin = 0; i < names.size(); begin = keyEnds[i++]) {
        key[i] = std::string_view(keys.data() + begin, keyEnds[i] - begin);
    }
    std::vector<std::uint32_t> order(names.size());
    for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        const int c = key[a].compare(key[b]);
        // Names that differ only in case, such as `A.txt` and `a.txt`, have equal keys; comparing
        // the names themselves puts `A.txt` first, whatever order readdir gave.
        return c != 0 ? c < 0 : names[a].name < names[b].name;
    });
    std::vector<FoundName> sorted;
    sorted.reserve(names.size());
    for (const std::uint32_t i : order) sorted.push_back(std::move(names[i]));
    return sorted;
}

FILETIME ToFileTime(const timespec& t) {
    // 100-nanosecond intervals since 1601-01-01.
    constexpr std::int64_t kEpochDelta = 11644473600;
    // One second and 500 ns after the Unix epoch gives 116444736010000005; nanoseconds below a
    // full 100 are dropped.
    const std::uint64_t ticks =
        static_cast<std::uint64_t>(t.tv_sec + kEpochDelta) * 10'000'000 + t.tv_nsec / 100;
    return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

// Fills `data` with the next name of `search` that is still there; false at the end.
bool NextEntry(Search& search, WIN32_FIND_DATAW& data) {
    while (search.next < search.names.size()) {
        // The index moves on before the lookup, so a name that has vanished is passed over for
        // good.
        const FoundName& found = search.names[search.next++];
        struct stat st {};
        // Follows links, so a link to a folder shows as a folder and a link to a file has its
        // target's size and times. The lookup goes through the held descriptor, not the folder's
        // path.
        if (fstatat(search.folder.get(), found.host.c_str(), &st, 0) != 0) continue;
        data = {};
        const bool folder = S_ISDIR(st.st_mode);
        data.dwFileAttributes = folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
        // struct stat has no creation time, so the modification time serves for both.
        data.ftCreationTime = ToFileTime(st.st_mtim);
        data.ftLastAccessTime = ToFileTime(st.st_atim);
        data.ftLastWriteTime = ToFileTime(st.st_mtim);
        const std::uint64_t size = folder ? 0 : static_cast<std::uint64_t>(st.st_size);
        // A size of 0x140000000 gives high 1 and low 0x40000000.
        data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
        data.nFileSizeLow = static_cast<DWORD>(size);
        // Fits with its terminator because ScanFolder dropped longer names.
        std::copy(found.name.begin(), found.name.end(), data.cFileName);
        data.cFileName[found.name.size()] = 0;
        return true;
    }
    return false;
}

// Files and searches share one handle table, so the kind of object is checked as well. Unlike
// FindFile, this leaves the last error to the callers.
std::shared_ptr<KernelObject> FindSearch(HANDLE handle) {
    auto object = Current().kernel->objects.Find(reinterpret_cast<std::uintptr_t>(handle));
    if (!object || !std::holds_alternative<Search>(*object)) return nullptr;
    return object;
}

}  // namespace

}  // namespace gyrola::device

using namespace gyrola::device;

// Splits at the last separator: `\Music\*.mp3` searches `\Music\` for `*.mp3`, and a bare `*.mp3`
// searches the root. Wildcards work only in that last part. The names are collected here once, so
// files added later do not appear in the search.
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data) {
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::u16string_view text(pattern);
    const std::size_t cut = text.find_last_of(u"\\/");
    const std::u16string_view folderPart = cut == text.npos ? u"\\" : text.substr(0, cut + 1);
    const std::u16string_view namePattern = cut == text.npos ? text : text.substr(cut + 1);
    // A path that ends in a separator names nothing to look for.
    if (namePattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const auto folderPath = storage::ToHostPath(folderPart);
    if (!folderPath) return INVALID_HANDLE_VALUE;
    UniqueFd folder(open(folderPath->c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder) {
        const bool missing = errno == ENOENT || errno == ENOTDIR;
        SetLastError(missing ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto object = std::make_shared<KernelObject>(Search{});
    Search& search = std::get<Search>(*object);
    search.names = ScanFolder(folder.get(), *folderPath, namePattern);
    // Moved only after the scan, which still needs the descriptor.
    search.folder = std::move(folder);
    // The first entry is filled in before a handle exists, so a search without results takes no
    // place in the table.
    if (!NextEntry(search, *data)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const std::uintptr_t handle = Current().kernel->objects.Add(std::move(object));
    if (handle == 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return INVALID_HANDLE_VALUE;
    }
    return reinterpret_cast<HANDLE>(handle);
}

BOOL FindNextFileW(HANDLE search, LPWIN32_FIND_DATAW data) {
    const auto object = FindSearch(search);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // `next` stays at the end, so further calls give the same answer; the handle stays valid until
    // FindClose.
    if (!NextEntry(std::get<Search>(*object), *data)) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    return TRUE;
}

BOOL FindClose(HANDLE search) {
    auto& objects = Current().kernel->objects;
    // The kind is checked before removal, so a file's handle passed here is refused and stays
    // open; CloseHandle likewise refuses a search.
    if (!FindSearch(search) || !objects.Remove(reinterpret_cast<std::uintptr_t>(search))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}
