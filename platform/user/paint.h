// Update regions and the repainting that follows a change in the window arrangement.
#pragma once

#include <vector>

#include "user/message_queue.h"
#include "user/region.h"
#include "user/user_state.h"

namespace gyrola::device {

/// Adds `area` (client coordinates) to the window's update region.
void Invalidate(Window& w, const Region& area, bool erase);

/// Brackets a change of which windows show where (create, destroy, show, hide, raise).
/// When it ends, each window's newly uncovered client pixels join its update region with an
/// erase, newly uncovered frames are drawn, hidden windows lose their update regions, and
/// every context handed out follows its window's new visible area; the desktop uncovered turns
/// black, and the host learns when no top-level window shows any more, or one shows again.
class Rearrangement {
  public:
    explicit Rearrangement(UserState& user);
    ~Rearrangement();
    Rearrangement(const Rearrangement&) = delete;
    Rearrangement& operator=(const Rearrangement&) = delete;

  private:
    struct Seen {
        HWND hwnd;
        Region client;  // visible client pixels, screen coordinates
        Region frame;   // visible frame pixels, screen coordinates
    };
    UserState& user_;
    std::vector<Seen> before_;
    Region desktopBefore_;  // the screen pixels no window covered
};

/// A visible window with a non-empty update region that passes the filter, parents first.
HWND WindowToPaint(const UserState& user, const MessageFilter& filter);

/// Recomputes the clip of every context handed out.
void RefreshContexts(UserState& user);

}  // namespace gyrola::device
