// The library's calls: resolve the state and the handle, check the arguments, do the work,
// and record the error code of a failure for FSOUND_GetError.
#include <memory>
#include <string_view>

#include "core/device.h"
#include "kernel/storage.h"
#include "kernel/utf.h"
#include "sound/decoder.h"
#include "sound/file_types.h"
#include "sound/sound_state.h"
#include "sound/test_hooks.h"
#include "win/sound.h"

namespace gyrola::device::sound {

namespace {

// Both ends of these ranges are accepted: a value is refused only when it lies below the minimum
// or above the maximum.
constexpr int kMinBufferMs = 10;
constexpr int kMaxBufferMs = 2000;
constexpr int kMinMixRate = 4000;
constexpr int kMaxMixRate = 192000;
constexpr int kMaxChannels = 1024;

// Null when no device is current. The callers then return their failure value and record nothing,
// since the error code itself lives in the state.
SoundState* State() {
    return HasCurrent() ? Current().sound.get() : nullptr;
}

// Reads Current() unchecked, so a caller must know that a device is current: FSOUND_Stream_Open
// has a state by then, and FSOUND_Stream_PlaysFileType asks HasCurrent first.
Formats PlayedFormats() {
    return Current().options.onlyMp3 ? Formats::kMp3 : Formats::kAll;
}

// The running library, or null with error 2 recorded.
Library* Running(SoundState& state) {
    if (state.library) return state.library.get();
    state.error = FMOD_ERR_UNINITIALIZED;
    return nullptr;
}

// Turns an error code into the 1 or 0 the calls return. Success leaves the recorded error alone,
// so FSOUND_GetError tells the last failure, even after later calls that worked.
signed char Done(SoundState& state, FMOD_ERRORS error) {
    if (error == FMOD_ERR_NONE) return 1;
    state.error = error;
    return 0;
}

// Goes from path to host file, source, decoder and stream, stopping with null at the first step
// that fails; `error` is handed along for the failing step to fill in. The path is widened with
// HostNameToUtf16, so a name that is not valid UTF-8 still reaches ToHostPath instead of being
// refused here.
std::unique_ptr<Stream> OpenStream(std::string_view path, int offset, int length, int mixRate,
                                   Formats formats, FMOD_ERRORS& error) {
    const std::optional<std::filesystem::path> host =
        storage::ToHostPath(utf::HostNameToUtf16(path));
    if (!host) {
        error = FMOD_ERR_FILE_NOTFOUND;
        return nullptr;
    }
    std::optional<FileSource> source = FileSource::Open(*host, offset, length, error);
    if (!source) return nullptr;
    // The source is moved into the decoder and must not be used after this.
    std::unique_ptr<Decoder> decoder = OpenDecoder(std::move(*source), formats, error);
    if (!decoder) return nullptr;
    // Less than a millisecond is no track: its length would read 0 ms.
    if (decoder->length() * 1000 < decoder->rate()) {
        // At a rate of 44100, a length of 44 gives 44000 and ends here, while 45 gives 45000 and
        // passes.
        decoder->Fail("holds no audio");
        error = FMOD_ERR_FILE_FORMAT;
        return nullptr;
    }
    return std::make_unique<Stream>(std::move(decoder), mixRate);
}

}  // namespace

// Count and error change under one lock, so that FSOUND_Init cannot pair a new count with an old
// error.
void FailNextInits(int count, int error) {
    SoundState* state = State();
    if (!state) return;
    std::lock_guard lock(state->hookMutex);
    state->failInits = count;
    state->failInitError = error;
}

// Records no error: false covers a missing state, a library that is not running and a stream that
// FailFile refuses.
bool FailStreamFile(FSOUND_STREAM* stream) {
    SoundState* state = State();
    return state && state->library && state->library->FailFile(stream) == FMOD_ERR_NONE;
}

}  // namespace gyrola::device::sound

using gyrola::device::SoundState;
using namespace gyrola::device::sound;

signed char FSOUND_SetBufferSize(int lengthMs) {
    SoundState* state = State();
    if (!state) return 0;
    // The size is read once, when FSOUND_Init builds the library, so a change after that would
    // have no effect.
    if (state->library) return Done(*state, FMOD_ERR_BUSY);
    if (lengthMs < kMinBufferMs || lengthMs > kMaxBufferMs) {
        return Done(*state, FMOD_ERR_INVALID_PARAM);
    }
    state->bufferMs = lengthMs;
    return 1;
}

signed char FSOUND_Init(int mixRate, int maxSoftwareChannels, unsigned int /*flags*/) {
    SoundState* state = State();
    if (!state) return 0;
    // There is no call that closes the library, so a second start is refused, as the error
    // text of code 1 says, and the running library is left as it is.
    if (state->library) return Done(*state, FMOD_ERR_BUSY);
    {
        // Comes before the argument check, so a call with bad arguments also uses up one of the
        // failures. With a count of 2, two starts fail and the third goes on to the checks below.
        // The lock is released before the library is built.
        std::lock_guard lock(state->hookMutex);
        if (state->failInits > 0) {
            --state->failInits;
            // Returns 0 whatever the set error is; Done would report success for FMOD_ERR_NONE.
            state->error = state->failInitError;
            return 0;
        }
    }
    if (mixRate < kMinMixRate || mixRate > kMaxMixRate || maxSoftwareChannels < 1 ||
        maxSoftwareChannels > kMaxChannels) {
        return Done(*state, FMOD_ERR_INVALID_PARAM);
    }
    // The rate asked for is what a handheld could afford; the library mixes at the output's.
    auto library = std::make_unique<Library>(state->device, maxSoftwareChannels, state->bufferMs);
    // The library is stored only once it has started. A failed one is destroyed on return and
    // state->library stays null, so FSOUND_Init can be called again.
    if (!library->started()) return Done(*state, FMOD_ERR_INIT);
    state->library = std::move(library);
    return 1;
}

// Reading does not clear the code: asking twice gives the same answer until another failure
// replaces it.
int FSOUND_GetError() {
    SoundState* state = State();
    return state ? state->error.load() : FMOD_ERR_UNINITIALIZED;
}

FSOUND_STREAM* FSOUND_Stream_Open(const char* path, unsigned int /*mode*/, int offset, int length) {
    // The mode's sample-format bits describe raw PCM data; an MPEG stream keeps its own
    // layout, and a stream always plays once (loop off).
    SoundState* state = State();
    if (!state) return nullptr;
    Library* library = Running(*state);
    if (!library) return nullptr;
    // Checked after Running, so a bad argument before the start is reported as error 2, not as an
    // invalid parameter.
    if (!path || offset < 0 || length < 0) {
        Done(*state, FMOD_ERR_INVALID_PARAM);
        return nullptr;
    }
    FMOD_ERRORS error = FMOD_ERR_NONE;
    std::unique_ptr<Stream> stream =
        OpenStream(path, offset, length, library->mixRate(), PlayedFormats(), error);
    if (!stream) {
        Done(*state, error);
        return nullptr;
    }
    // Ownership passes to the library here; the caller gets only a handle, to be given back
    // through FSOUND_Stream_Close.
    return library->Add(std::move(stream));
}

signed char FSOUND_Stream_SetEndCallback(FSOUND_STREAM* stream, FSOUND_STREAMCALLBACK callback,
                                         void* userData) {
    SoundState* state = State();
    if (!state) return 0;
    Library* library = Running(*state);
    if (!library) return 0;
    return Done(*state, library->SetEndCallback(stream, callback, userData));
}

int FSOUND_Stream_GetLengthMs(FSOUND_STREAM* stream) {
    SoundState* state = State();
    if (!state) return 0;
    Library* library = Running(*state);
    if (!library) return 0;
    int ms = 0;
    // Done's result is dropped, so a failure shows only in the recorded error and in ms, which
    // starts at 0.
    Done(*state, library->GetLengthMs(stream, ms));
    return ms;
}

int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream) {
    SoundState* state = State();
    if (!state) return -1;
    Library* library = Running(*state);
    if (!library) return -1;
    int playing = -1;
    // Failure is -1 here rather than 0, and `playing` is returned only when the library accepted
    // the call.
    if (!Done(*state, library->Play(channel, stream, playing))) return -1;
    return playing;
}

signed char FSOUND_SetVolume(int channel, int volume) {
    SoundState* state = State();
    if (!state) return 0;
    Library* library = Running(*state);
    if (!library) return 0;
    return Done(*state, library->SetVolume(channel, volume));
}

int FSOUND_Stream_GetTime(FSOUND_STREAM* stream) {
    SoundState* state = State();
    if (!state) return 0;
    Library* library = Running(*state);
    if (!library) return 0;
    int ms = 0;
    // A result of 0 may be the start of the stream or a failure; only the recorded error tells
    // them apart.
    Done(*state, library->GetTime(stream, ms));
    return ms;
}

signed char FSOUND_Stream_SetTime(FSOUND_STREAM* stream, int ms) {
    SoundState* state = State();
    if (!state) return 0;
    Library* library = Running(*state);
    if (!library) return 0;
    return Done(*state, library->SetTime(stream, ms));
}

signed char FSOUND_Stream_Stop(FSOUND_STREAM* stream) {
    SoundState* state = State();
    if (!state) return 0;
    Library* library = Running(*state);
    if (!library) return 0;
    return Done(*state, library->Stop(stream));
}

signed char FSOUND_Stream_Close(FSOUND_STREAM* stream) {
    SoundState* state = State();
    if (!state) return 0;
    Library* library = Running(*state);
    if (!library) return 0;
    return Done(*state, library->Close(stream));
}

signed char FSOUND_File_HasFatalErrorOccurred() {
    SoundState* state = State();
    // Tests the library directly instead of through Running, so that asking before the start does
    // not overwrite the recorded error with error 2.
    if (!state || !state->library) return 0;
    return state->library->TakeFileFailure() ? 1 : 0;
}

signed char FSOUND_Stream_GetNumTagFields(FSOUND_STREAM* stream, int* num) {
    SoundState* state = State();
    if (!state) return 0;
    Library* library = Running(*state);
    if (!library) return 0;
    if (!num) return Done(*state, FMOD_ERR_INVALID_PARAM);
    const std::vector<TagField>* tags = nullptr;
    // `*num` is written only on success; after a failure it keeps the caller's value.
    if (!Done(*state, library->GetTags(stream, tags))) return 0;
    *num = static_cast<int>(tags->size());
    return 1;
}

signed char FSOUND_Stream_GetTagField(FSOUND_STREAM* stream, int num, FSOUND_TAGFIELD_TYPE* type,
                                      const char** name, const void** value, int* length) {
    SoundState* state = State();
    if (!state) return 0;
    Library* library = Running(*state);
    if (!library) return 0;
    const std::vector<TagField>* tags = nullptr;
    if (!Done(*state, library->GetTags(stream, tags))) return 0;
    // Valid numbers run from 0 to size - 1: with three tags, 2 is the last and 3 is refused, and a
    // stream without tags refuses them all. The four outputs are checked together before the first
    // is written, so a refused call changes none of them.
    if (num < 0 || static_cast<std::size_t>(num) >= tags->size() || !type || !name || !value ||
        !length) {
        return Done(*state, FMOD_ERR_INVALID_PARAM);
    }
    // A reference, not a copy: the name and value handed out point into the library's own tag
    // list, so they are valid only while that list exists unchanged. The caller must not free
    // them.
    const TagField& field = (*tags)[static_cast<std::size_t>(num)];
    *type = FSOUND_TAGFIELD_VORBISCOMMENT;
    *name = field.name.c_str();
    *value = field.value.data();
    *length = static_cast<int>(field.value.size());
    return 1;
}

signed char FSOUND_Stream_PlaysFileType(const char* extension) {
    // Needs a current device for its options but no running library, and records no error.
    if (!extension || !gyrola::device::HasCurrent()) return 0;
    return PlaysFileType(extension, PlayedFormats()) ? 1 : 0;
}
