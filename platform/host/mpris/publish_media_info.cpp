// PublishMediaInfo: the player's copy of what it plays, in the desktop's terms, handed to the
// media control service.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/device.h"
#include "core/utf8.h"
#include "host/mpris/file_uri.h"
#include "host/mpris/media_service.h"
#include "kernel/storage.h"
#include "win/kernel.h"
#include "win/media.h"

namespace gyrola::device {

namespace {

// A text of at most `capacity` units, ending at its terminator or at the capacity.
std::string Text(const WCHAR* text, int capacity) {
    const WCHAR* end = std::find(text, text + capacity, u'\0');
    return ToUtf8(std::u16string_view(text, static_cast<size_t>(end - text)));
}

MediaState::Status StatusOf(UINT status) {
    if (status == MEDIA_PLAYING) return MediaState::Status::Playing;
    if (status == MEDIA_PAUSED) return MediaState::Status::Paused;
    return MediaState::Status::Stopped;
}

MediaState::Loop LoopOf(UINT loop) {
    if (loop == MEDIA_LOOP_TRACK) return MediaState::Loop::Track;
    if (loop == MEDIA_LOOP_PLAYLIST) return MediaState::Loop::Playlist;
    return MediaState::Loop::None;
}

// The texts of a list of NUL-ended texts that ends with an empty one or at the capacity.
std::vector<std::string> Texts(const WCHAR* list, int capacity) {
    std::vector<std::string> texts;
    const WCHAR* const end = list + capacity;
    while (list < end && *list) {
        const WCHAR* const next = std::find(list, end, u'\0');
        texts.push_back(ToUtf8(std::u16string_view(list, static_cast<size_t>(next - list))));
        list = next + 1;
    }
    return texts;
}

// The file:// URI of a device path; empty when it has no host file.
std::string UrlOf(const WCHAR* path) {
    const WCHAR* end = std::find(path, path + MEDIA_PATH_CAPACITY, u'\0');
    if (end == path) return {};
    const DWORD error = GetLastError();  // the program's own last error stays as it was
    const auto host =
        storage::ToHostPath(std::u16string_view(path, static_cast<size_t>(end - path)));
    SetLastError(error);
    if (!host) return {};
    std::error_code failed;
    const std::filesystem::path full = std::filesystem::absolute(*host, failed);
    return failed ? std::string() : FileUri(full);
}

}  // namespace

}  // namespace gyrola::device

BOOL PublishMediaInfo(const MEDIAINFO* info) {
    using namespace gyrola::device;
    Device& device = Current();
    if (!device.media) return FALSE;
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::uint64_t now = device.clock.Now();
    MediaState state;
    state.status = StatusOf(info->status);
    state.trackId = info->trackId;
    state.lengthUs = std::int64_t{info->lengthMs} * 1000;
    state.positionUs = std::int64_t{info->positionMs} * 1000;
    // positionTime is a 32-bit tick count: its age in ticks is right across a wrap.
    state.positionAt = now - static_cast<DWORD>(static_cast<DWORD>(now) - info->positionTime);
    state.seekCount = info->seekCount;
    state.volume = static_cast<int>(std::min<UINT>(info->volume, 100));
    state.loop = LoopOf(info->loop);
    state.shuffle = info->shuffle != FALSE;
    state.canControl = info->canControl != FALSE;
    state.title = Text(info->title, MEDIA_TEXT_CAPACITY);
    state.artist = Text(info->artist, MEDIA_TEXT_CAPACITY);
    state.artists = Texts(info->artists, MEDIA_ARTISTS_CAPACITY);
    state.album = Text(info->album, MEDIA_TEXT_CAPACITY);
    state.genre = Text(info->genre, MEDIA_TEXT_CAPACITY);
    state.url = UrlOf(info->path);
    return device.media->Publish(std::move(state)) ? TRUE : FALSE;
}
