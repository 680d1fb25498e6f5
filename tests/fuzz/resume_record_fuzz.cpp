// The resume record's reader on a file holding any bytes: it answers one of its three results,
// and a record it takes has terminated names, an order of at least one entry and a place in
// it, which the start-up trusts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_device.h"
#include "playback/resume_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const LPCWSTR path = gyrola::fuzz::WriteInputFile(data, size);
    ResumeRecord record{};
    const ResumeReadResult result = ReadResumeRecord(path, &record);
    bool sound = result == RESUME_NONE || result == RESUME_READ || result == RESUME_DAMAGED;
    if (result == RESUME_READ) {
        for (const WCHAR* name : {record.folder, record.file}) {
            sound = sound && std::find(name, name + PATH_CAPACITY, u'\0') != name + PATH_CAPACITY;
        }
        sound = sound && record.order && record.count > 0 && record.position >= 0 &&
                record.position < record.count && record.ms >= 0;
        if (record.order) LocalFree(record.order);
    } else {
        sound = sound && !record.order;
    }
    if (!sound) {
        std::fprintf(stderr, "ReadResumeRecord returned %d with a record it should not give\n",
                     result);
        std::abort();
    }
    return 0;
}
