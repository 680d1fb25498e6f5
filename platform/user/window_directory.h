// The top-level windows as other threads may read them. The one-instance server answers
// another player from here, so that a GUI thread busy for any time cannot make a second
// start miss the running player.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win/types.h"

namespace gyrola::device {

struct UserState;

class WindowDirectory {
  public:
    struct Entry {
        HWND hwnd;
        std::u16string className;
        std::u16string title;
        bool visible;  // WS_VISIBLE
    };

    /// The first window, topmost first, with this class and title (ignoring case; an empty
    /// view matches any).
    std::optional<Entry> Find(std::u16string_view className, std::u16string_view title) const;
    /// The window with this handle, when it is a live top-level window.
    std::optional<Entry> Get(HWND hwnd) const;

    void Publish(std::vector<Entry> entries);

  private:
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

/// Publishes the top-level windows as they are now; on the GUI thread, after every change of
/// which windows exist, show, or what they are called.
void PublishWindows(UserState& user);

}  // namespace gyrola::device
