// The window records of the window system and the table that hands out their handles.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/slot_table.h"
#include "user/region.h"
#include "win/user.h"

namespace gyrola::device {

// A registered window class.
struct WindowClass {
    std::u16string name;  // as registered; looked up ignoring case
    ATOM atom;            // the value RegisterClassW returned
    UINT style;           // CS_ flags
    WNDPROC proc;         // window procedure of new windows
    int windowExtra;      // bytes of window data at GetWindowLongPtrW's indices 0 and up
    HICON icon;           // class icon
    HBRUSH background;    // what DefWindowProcW erases with; may be null
};

// A live window.
struct Window {
    HWND handle = nullptr;
    std::shared_ptr<const WindowClass> cls;  // keeps the class while the window lives
    WNDPROC proc = nullptr;                  // window procedure
    DWORD style = 0;                         // WS_ flags; WS_VISIBLE is the window's own flag
    DWORD exStyle = 0;                       // extended style, kept as given
    HWND parent = nullptr;                   // null for a top-level window
    std::vector<HWND> children;              // z-order, topmost first
    RECT rect{};                             // window rectangle in the parent's client area
    int id = 0;                              // control id (GWLP_ID)
    LONG_PTR userData = 0;                   // GWLP_USERDATA
    std::vector<std::byte> extra;            // the class's window bytes
    std::u16string text;                     // window text
    Region update;                           // update region, client coordinates
    bool erase = false;                      // the update region wants WM_ERASEBKGND
    bool destroying = false;                 // DestroyWindow has started on it
    std::uint64_t serial = 0;                // creation order
};

/// Owns the windows; a handle names a slot and the slot's generation, so that the handle of
/// a destroyed window stays invalid until its slot has been reused many thousand times.
class WindowTable {
  public:
    WindowTable();

    /// Null when `hwnd` names no live window.
    Window* Find(HWND hwnd) const;
    /// Takes the window, gives it its handle; null when every slot is taken.
    Window* Add(std::unique_ptr<Window> window);
    void Remove(HWND hwnd);

    /// Top-level windows in z-order, topmost first.
    std::vector<HWND>& TopLevel() { return topLevel_; }
    const std::vector<HWND>& TopLevel() const { return topLevel_; }

  private:
    SlotTable<std::unique_ptr<Window>> slots_;
    std::vector<HWND> topLevel_;
    std::uint64_t nextSerial_ = 1;
};

}  // namespace gyrola::device
