// The resume record's file: its text form, and reading and writing it whole.
#pragma once

#include "shell/app_state.h"

struct ResumeRecord {
    WCHAR folder[PATH_CAPACITY];  // the queue's folder, ending in a backslash
    WCHAR file[PATH_CAPACITY];    // the name of the file at queuePos
    int* order;  // LocalAlloc'd: `count` enumeration indices of the folder's tracks
    int count;
    int position;  // the queue's place, 0 to count - 1
    int ms;        // the play position
    BOOL paused;
};

enum ResumeReadResult : int {
    RESUME_NONE = 0,     // no record
    RESUME_READ = 1,     // `record` holds it; the caller frees record->order
    RESUME_DAMAGED = 2,  // a record that does not parse
};

// Reads the record of `path`, at most 1 MB.
ResumeReadResult ReadResumeRecord(LPCWSTR path, ResumeRecord* record);

// Writes `record` to `path` by a temporary file beside it, flushed and then renamed over it.
// Returns 1, or 0 with the old record untouched.
int WriteResumeRecord(LPCWSTR path, const ResumeRecord& record);
