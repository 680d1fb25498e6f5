// Libraries opened when first needed, not when the program loads: a run that never needs one
// never maps it nor the libraries it pulls in. Each fills a table of the calls made into it,
// once, and its callers make them through the table, never by name.
#pragma once

#include <mutex>
#include <string>

namespace gyrola::device {

/// Opens the library `soname` names (Debian's runtime package names it by its ABI version);
/// null, with the reason in `failure`, when it cannot.
void* OpenRunTimeLibrary(const char* soname, std::string& failure);

/// Finds the call `name` of `library` (opened as `soname`) into `call`; when it lacks it, says
/// so in `failure`, unless that already tells of an earlier lack.
void* FindRunTimeCall(void* library, const char* soname, const char* name, std::string& failure);
template <typename Call>
void FindRunTimeCall(void* library, const char* soname, const char* name, Call& call,
                     std::string& failure) {
    call = reinterpret_cast<Call>(FindRunTimeCall(library, soname, name, failure));
}

/// The table `fill(calls, failure)` fills, filled once; later calls return it at once. When it
/// cannot be filled whole, null, with the reason in `why`, every time.
template <typename Calls, typename Fill>
const Calls* LoadRunTimeCalls(Fill fill, std::string* why) {
    static std::once_flag once;
    static Calls calls;
    static std::string failure;
    std::call_once(once, [&] {
        Calls found;
        fill(found, failure);
        if (failure.empty()) calls = found;
    });
    if (failure.empty()) return &calls;
    if (why) *why = failure;
    return nullptr;
}

}  // namespace gyrola::device
