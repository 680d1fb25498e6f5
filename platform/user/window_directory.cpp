/*
 * Gives other threads a copy of the top-level window list, guarded by a mutex. PublishWindows
 * builds the list from the live windows before the lock is taken, then Publish replaces the old
 * one whole, so a reader sees one complete list or the other.
 */
#include "user/window_directory.h"

#include "user/class_table.h"
#include "user/user_state.h"

namespace gyrola::device {

std::optional<WindowDirectory::Entry> WindowDirectory::Find(std::u16string_view className,
                                                            std::u16string_view title) const {
    std::lock_guard lock(mutex_);
    for (const Entry& e : entries_) {
        if ((className.empty() || SameNameIgnoringCase(e.className, className)) &&
            (title.empty() || SameNameIgnoringCase(e.title, title))) {
            // Returned by value, because the entry may be replaced once the lock is released.
            return e;
        }
    }
    return std::nullopt;
}

std::optional<WindowDirectory::Entry> WindowDirectory::Get(HWND hwnd) const {
    std::lock_guard lock(mutex_);
    for (const Entry& e : entries_) {
        if (e.hwnd == hwnd) return e;
    }
    return std::nullopt;
}

void WindowDirectory::Publish(std::vector<Entry> entries) {
    std::lock_guard lock(mutex_);
    entries_ = std::move(entries);
}

void PublishWindows(UserState& user) {
    std::vector<WindowDirectory::Entry> entries;
    // Follows the stacking order, which Find relies on to return the topmost match.
    for (HWND hwnd : user.windows.TopLevel()) {
        const Window* w = user.windows.Find(hwnd);
        if (!w || w->destroying) continue;
        entries.push_back({hwnd, w->cls->name, w->text, (w->style & WS_VISIBLE) != 0});
    }
    user.directory.Publish(std::move(entries));
}

}  // namespace gyrola::device
