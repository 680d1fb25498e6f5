#include <cstring>

#include "playback/artist_list.h"
#include "playback/stream.h"
#include "remote/remote.h"
#include "shell/app_state.h"

namespace {

// A play position this far from where playing on would have taken it has jumped: the copy
// says so, and the desktop hears of it. Closer than DRIFT_MS the device's own reckoning is
// good enough; in between (sound that starts late, a clock that drifts) the copy is put
// right without a word.
constexpr LONG JUMP_MS = 1000;
constexpr LONG DRIFT_MS = 250;

UINT StatusNow() {
    if (!g_app.streamOpen || g_app.stopped) return MEDIA_STOPPED;
    return g_app.paused ? MEDIA_PAUSED : MEDIA_PLAYING;
}

// A paused stream resumes at resumeMs; a playing one is where the sound library hears it.
LONG PositionNow() {
    return g_app.paused ? g_app.resumeMs : FSOUND_Stream_GetTime(g_app.stream);
}

UINT LoopNow() {
    if (g_app.repeatMode == REPEAT_ONE) return MEDIA_LOOP_TRACK;
    if (g_app.repeatMode == REPEAT_ALL) return MEDIA_LOOP_PLAYLIST;
    return MEDIA_LOOP_NONE;  // REPEAT_OFF, and any value the queue stops at as it does there
}

// The file of the open stream: the queue's current entry, found as stream control finds it.
void CurrentPath(LPWSTR path) {
    path[0] = 0;
    if (g_app.queueCount <= 0) return;
    WCHAR found[PATH_CAPACITY];
    if (ResolveQueueEntry(g_app.queueOrder[g_app.queuePos], found)) {
        StringCchCopyW(path, MEDIA_PATH_CAPACITY, found);
    }
}

// A tag's text as the desktop is told it: "Unknown", what the track panel shows for a text the
// file does not name, is no text at all there.
void CopyTag(WCHAR* to, LPCWSTR tag) {
    StringCchCopyW(to, MEDIA_TEXT_CAPACITY, lstrcmpW(tag, u"Unknown") == 0 ? u"" : tag);
}

// The track's texts, length and file; a track seen before keeps its length and file.
void DescribeTrack(MEDIAINFO* info, const MEDIAINFO& was) {
    CopyTag(info->title, g_app.tags.title);
    CopyTag(info->artist, g_app.tags.artist);
    CopyTag(info->album, g_app.tags.album);
    CopyTag(info->genre, g_app.tags.genre);
    std::memcpy(info->artists, g_app.artists,
                static_cast<size_t>(ArtistListLength(g_app.artists)) * sizeof(WCHAR));
    if (info->trackId == was.trackId) {
        info->lengthMs = was.lengthMs;
        StringCchCopyW(info->path, MEDIA_PATH_CAPACITY, was.path);
    } else {
        info->lengthMs = FSOUND_Stream_GetLengthMs(g_app.stream);
        CurrentPath(info->path);
    }
}

// How far the position is from where playing on since the copy `was` would have taken it: a
// new track from its beginning, the same one from where it was.
LONG Deviation(const MEDIAINFO& info, const MEDIAINFO& was) {
    if (info.trackId == 0) return 0;
    LONG expected = 0;
    if (info.trackId == was.trackId) {
        expected = was.positionMs;
        if (was.status == MEDIA_PLAYING) {
            expected += static_cast<LONG>(info.positionTime - was.positionTime);
        }
    }
    const LONG off = info.positionMs - expected;
    return off < 0 ? -off : off;
}

bool SameArtists(LPCWSTR a, LPCWSTR b) {
    const int length = ArtistListLength(a);
    return length == ArtistListLength(b) &&
           std::memcmp(a, b, static_cast<size_t>(length) * sizeof(WCHAR)) == 0;
}

// Everything but the position, which the device reckons on by itself.
bool Differs(const MEDIAINFO& a, const MEDIAINFO& b) {
    return a.status != b.status || a.trackId != b.trackId || a.lengthMs != b.lengthMs ||
           a.seekCount != b.seekCount || a.volume != b.volume || a.loop != b.loop ||
           a.shuffle != b.shuffle || a.canControl != b.canControl ||
           lstrcmpW(a.title, b.title) != 0 || lstrcmpW(a.artist, b.artist) != 0 ||
           lstrcmpW(a.album, b.album) != 0 || lstrcmpW(a.genre, b.genre) != 0 ||
           lstrcmpW(a.path, b.path) != 0 || !SameArtists(a.artists, b.artists);
}

}  // namespace

void PublishPlayerInfo() {
    // Published from the deferred start-up, which loads the settings, until the quit, which
    // releases what it took: hdcMain is held exactly in between.
    if (g_app.mediaInfoRefused || !g_app.hdcMain) return;
    const MEDIAINFO& was = g_app.mediaInfo;
    MEDIAINFO info = {};
    info.status = StatusNow();
    info.positionTime = GetTickCount();
    info.seekCount = was.seekCount;
    info.volume = static_cast<UINT>(g_app.volume < 0 ? 0 : g_app.volume > 100 ? 100 : g_app.volume);
    info.loop = LoopNow();
    info.shuffle = g_app.shuffle ? TRUE : FALSE;
    info.canControl = g_app.queueCount > 0 ? TRUE : FALSE;
    if (g_app.streamOpen) {
        // Stream handles are never reused, so each track played has its own.
        info.trackId = reinterpret_cast<UINT_PTR>(g_app.stream);
        info.positionMs = PositionNow();
        DescribeTrack(&info, was);
    }
    // A media command's own jump is told however short it is.
    const LONG deviation = Deviation(info, was);
    const bool jumped = deviation >= JUMP_MS || (g_app.mediaSeeked && info.trackId != 0);
    g_app.mediaSeeked = FALSE;
    if (jumped) ++info.seekCount;
    if (deviation < DRIFT_MS && !Differs(info, was)) return;
    g_app.mediaInfo = info;
    // A device that offers no media controls is not asked again.
    if (!PublishMediaInfo(&info)) g_app.mediaInfoRefused = TRUE;
}
