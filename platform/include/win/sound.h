// The sound library: MPEG audio streams decoded, mixed and played on the device's output.
#pragma once

#include "win/types.h"

// Left without a body, so callers can hold a stream only by pointer and reach it through the
// functions below.
struct FSOUND_STREAM;

// Called on the library's own thread once a stream has played to its end.
using FSOUND_STREAMCALLBACK = signed char (*)(FSOUND_STREAM* stream, void* buffer, int length,
                                              void* userData);

// Stream modes (bits of the mode argument of FSOUND_Stream_Open).
constexpr unsigned int FSOUND_LOOP_OFF = 0x00000001;
constexpr unsigned int FSOUND_8BITS = 0x00000008;
constexpr unsigned int FSOUND_16BITS = 0x00000010;
constexpr unsigned int FSOUND_MONO = 0x00000020;
constexpr unsigned int FSOUND_STEREO = 0x00000040;
constexpr unsigned int FSOUND_SIGNED = 0x00000100;
constexpr unsigned int FSOUND_2D = 0x00002000;
// Comes to 0x130. FSOUND_MONO is part of it, so a stereo mode has to be built from the single
// bits.
constexpr unsigned int FSOUND_NORMAL = FSOUND_16BITS | FSOUND_SIGNED | FSOUND_MONO;

// Passed as the channel to let the library pick one; the number FSOUND_Stream_Play returns is then
// the one to give to FSOUND_SetVolume.
constexpr int FSOUND_FREE = -1;
constexpr unsigned int FSOUND_INIT_GLOBALFOCUS = 0x0002;

// Error codes of FSOUND_GetError.
enum FMOD_ERRORS {
    FMOD_ERR_NONE = 0,
    FMOD_ERR_BUSY = 1,
    FMOD_ERR_UNINITIALIZED = 2,
    FMOD_ERR_INIT = 3,
    FMOD_ERR_ALLOCATED = 4,
    FMOD_ERR_PLAY = 5,
    FMOD_ERR_OUTPUT_FORMAT = 6,
    FMOD_ERR_COOPERATIVELEVEL = 7,
    FMOD_ERR_CREATEBUFFER = 8,
    FMOD_ERR_FILE_NOTFOUND = 9,
    FMOD_ERR_FILE_FORMAT = 10,
    FMOD_ERR_FILE_BAD = 11,
    FMOD_ERR_MEMORY = 12,
    FMOD_ERR_VERSION = 13,
    FMOD_ERR_INVALID_PARAM = 14,
    FMOD_ERR_NO_EAX = 15,
    FMOD_ERR_CHANNEL_ALLOC = 16,
    FMOD_ERR_RECORD = 17,
    FMOD_ERR_MEDIAPLAYER = 18,
};

// Takes effect only when called before FSOUND_Init.
signed char FSOUND_SetBufferSize(int lengthMs);
signed char FSOUND_Init(int mixRate, int maxSoftwareChannels, unsigned int flags);
int FSOUND_GetError();
FSOUND_STREAM* FSOUND_Stream_Open(const char* path, unsigned int mode, int offset, int length);
// What userData points to must stay alive while the callback can still run, and needs guarding if
// other threads change it.
signed char FSOUND_Stream_SetEndCallback(FSOUND_STREAM* stream, FSOUND_STREAMCALLBACK callback,
                                         void* userData);
int FSOUND_Stream_GetLengthMs(FSOUND_STREAM* stream);
// Returns the channel, or -1 on failure; channel 0 is valid, so do not test the result as a truth
// value.
int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream);
// The FSOUND scale runs from 0 to 255 and is not a percentage.
signed char FSOUND_SetVolume(int channel, int volume);
int FSOUND_Stream_GetTime(FSOUND_STREAM* stream);
signed char FSOUND_Stream_SetTime(FSOUND_STREAM* stream, int ms);
signed char FSOUND_Stream_Stop(FSOUND_STREAM* stream);
signed char FSOUND_Stream_Close(FSOUND_STREAM* stream);
signed char FSOUND_File_HasFatalErrorOccurred();

// The kinds of tag field a stream reports. A FLAC, Ogg or MP4 file's own tags are given as Vorbis
// comments (MP4's atoms under the comments' names); MPEG audio reports none, its ID3 tags being
// the program's to read.
enum FSOUND_TAGFIELD_TYPE {
    FSOUND_TAGFIELD_VORBISCOMMENT = 0,
};

// The number of tag fields of an open stream.
signed char FSOUND_Stream_GetNumTagFields(FSOUND_STREAM* stream, int* num);
// Tag field `num` (from 0) of an open stream: its name ("TITLE", "ARTIST", "ALBUM", "GENRE",
// upper case; a name may come more than once) and its UTF-8 value of `length` bytes, not
// terminated. Both stay valid until the stream is closed.
signed char FSOUND_Stream_GetTagField(FSOUND_STREAM* stream, int num, FSOUND_TAGFIELD_TYPE* type,
                                      const char** name, const void** value, int* length);

// A device call beside the library's own (the handheld's library played MPEG audio only): 1 when
// files named with `extension` (".flac", in any case) are music the library plays, else 0. It
// answers whether or not the library has started; each file is opened by its content.
signed char FSOUND_Stream_PlaysFileType(const char* extension);
