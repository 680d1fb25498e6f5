/*
 * Feeds one random script to the player and checks the state record after each dispatched message,
 * starting the player again whenever the events make it quit. Run calls Life for each start, and
 * `next` carries the place in the script from one life to the next. Life ends with the player's
 * window gone, through the events or through the menu, and then checks what was left on the
 * device. The first violation is kept in `broken_`, which stops the loops and is printed with the
 * seed.
 */
#include "soak_run.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "host/headless/headless_host.h"
#include "player/nav_helpers.h"
#include "player/player_device.h"
#include "skin/layout.h"
#include "soak_checks.h"
#include "soak_events.h"
#include "soak_tree.h"
#include "support/temp_dir.h"

namespace gyrola::soak {
namespace {

using test::PlayerDevice;

class Soak {
  public:
    // The folder tree is made once, and the lives share it and the configuration folder, so what
    // one life stores there is still present for the next.
    Soak(int events, std::uint32_t seed) : seed_(seed) {
        MakeSoakTree(storage_.path());
        script_ = GenerateEvents(seed, events);
    }

    int Run() {
        const auto started = std::chrono::steady_clock::now();
        std::size_t next = 0;
        while (next < script_.size() && broken_.empty()) {
            const std::size_t from = next;
            Life(next);
            if (next == from) break;  // a quit with no input delivered cannot come twice
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (!broken_.empty()) {
            std::printf(
                "soak: VIOLATION with seed %u at event %d: %s\n"
                "soak: replay with scripts/soak %zu %u\n",
                seed_, lastEvent_, broken_.c_str(), script_.size(), seed_);
            return 1;
        }
        std::printf(
            "soak: %zu events from seed %u: 0 violations; %llu messages checked, %d "
            "starts (%d quits by the events), %d re-shows after Hide, %d tracks opened, "
            "%.0f s of device time in %.1f s\n",
            script_.size(), seed_, static_cast<unsigned long long>(dispatched_), starts_,
            starts_ - 1, reshown_, opened_, static_cast<double>(deviceMs_) / 1000, seconds);
        std::printf(
            "soak: messages per view: about %llu, list %llu, now playing %llu, volume "
            "%llu, seek %llu\n",
            static_cast<unsigned long long>(inView_[0]),
            static_cast<unsigned long long>(inView_[1]),
            static_cast<unsigned long long>(inView_[2]),
            static_cast<unsigned long long>(inView_[3]),
            static_cast<unsigned long long>(inView_[4]));
        return 0;
    }

  private:
    // One run of the player over the events from `next`; leaves `next` after the last event
    // delivered when the events made it quit, at the end otherwise.
    void Life(std::size_t& next) {
        ++starts_;
        // A copy, because the host takes its steps by move while `script_` is still needed for
        // later lives. The steps keep their original line numbers.
        device::Script rest(script_.begin() + static_cast<std::ptrdiff_t>(next), script_.end());
        std::vector<int> inputLines;
        // Waits never reach the input sink, so they are left out; the n-th call of the sink then
        // belongs to the n-th line listed here.
        for (const auto& step : rest) {
            if (!std::holds_alternative<device::ScriptWait>(step.action)) {
                inputLines.push_back(step.line);
            }
        }
        std::size_t delivered = 0;
        // Noted before the input is passed on, so that a violation it causes is reported under its
        // own number. at() throws if more inputs arrive than were listed.
        auto noteInput = [&] { lastEvent_ = inputLines.at(delivered++); };
        device::InputSink sink = device::WindowSystemInput();
        // The handlers refer to `inputLines` and `delivered`, which are declared before `player`
        // and so outlive the host that calls them.
        device::InputSink counted{
            [&, pen = sink.pen](UINT m, int x, int y) { noteInput(), pen(m, x, y); },
            [&, key = sink.key](UINT vk) { noteInput(), key(vk); },
            [&, close = sink.close] { noteInput(), close(); }};

        PlayerDevice player(
            [&](device::Options& options) {
                options.storage = storage_.path();
                options.configDir = config_.path();
            },
            PlayerResources(),
            [&](device::Device& device) {
                return std::make_unique<device::HeadlessHost>(device.clock, device.screen,
                                                              std::move(rest), counted);
            });
        // Taken once the device exists but before the player is launched, so that the device's own
        // objects belong to the baseline.
        const DeviceCounts before = CountDeviceObjects();
        player.Launch();
        MSG msg;
        while (GetMessageW(&msg, nullptr, 0, 0) > 0 && Dispatched(msg)) {
        }
        deviceMs_ += player.device().clock.Now();
        // After a violation the state cannot be relied on, so neither the menu nor the release
        // check is tried.
        if (!broken_.empty()) return;
        if (IsWindow(g_app.hwndMain)) {
            next = script_.size();
            QuitThroughMenu();
        } else {
            next = static_cast<std::size_t>(lastEvent_);
        }
        // Runs while `player` still exists, since the counts are read from its device, and never
        // replaces an earlier violation.
        if (broken_.empty()) broken_ = CheckReleased(before);
    }

    // Checks the state after a message; a hidden player is shown again as a second start
    // would, so that the events keep reaching it. False once an invariant broke.
    bool Dispatched(const MSG& msg) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        ++dispatched_;
        // A stream that closes sets `lastStream_` to null, so a later one at the same address
        // still counts as new.
        if (g_app.stream && g_app.stream != lastStream_) ++opened_;
        lastStream_ = g_app.stream;
        // The view is used as an index before CheckInvariants has judged it, so the range is
        // tested here first.
        if (g_app.viewState >= VIEW_ABOUT && g_app.viewState <= VIEW_SEEK) {
            ++inView_[g_app.viewState - VIEW_ABOUT];
        }
        broken_ = CheckInvariants();
        if (!broken_.empty()) return false;
        // The message just handled may have destroyed the window, so its style is read only if it
        // still exists.
        if (IsWindow(g_app.hwndMain) &&
            !(GetWindowLongPtrW(g_app.hwndMain, GWL_STYLE) & WS_VISIBLE)) {
            SetForegroundWindow(
                reinterpret_cast<HWND>(reinterpret_cast<ULONG_PTR>(g_app.hwndMain) | 1));
            ShowWindow(g_app.hwndMain, SW_SHOW);
            ++reshown_;
        }
        return true;
    }

    // Unlike the loop in Life, this never waits for input: it returns once the queue is empty, at
    // WM_QUIT or after a violation.
    void Pump() {
        MSG msg;
        while (broken_.empty() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE) &&
               msg.message != WM_QUIT && Dispatched(msg)) {
        }
    }

    // The down is handled completely before the up is queued, so the player sees two separate
    // messages in order.
    void Tap(POINT p) {
        PlayerDevice::QueuePen(WM_LBUTTONDOWN, p.x, p.y);
        Pump();
        PlayerDevice::QueuePen(WM_LBUTTONUP, p.x, p.y);
        Pump();
    }

    // MENU until the main menu shows, then its "Quit" chosen with the centre button.
    void QuitThroughMenu() {
        PlayerDevice::QueuePen(WM_LBUTTONUP, 0, 0);  // a pen the events left down
        Pump();
        // The limit of 12 taps ends the search if MENU leads nowhere. A display that is off counts
        // as not there yet, even on the main menu.
        for (int i = 0; i < 12 && !(g_app.listMode == LIST_MAIN_MENU &&
                                    g_app.viewState == VIEW_LIST && !g_app.displayOff);
             ++i) {
            Tap(RectMiddle(MENU_BUTTON.area));
        }
        const int quit = test::IndexOf(u"Quit");
        if (quit < 0) {
            if (broken_.empty()) broken_ = "MENU did not lead back to the main menu's Quit";
            return;
        }
        // The entry is selected directly, without turning the wheel, and the centre tap then acts
        // on it.
        test::Select(quit);
        Tap(RectMiddle(CENTER_AREA));
        // Tap has pumped the queue by now, so the window must already be gone.
        if (broken_.empty() && IsWindow(g_app.hwndMain)) broken_ = "Quit left the player running";
    }

    std::uint32_t seed_;
    test::TempDir storage_;
    test::TempDir config_;
    // Holds one step per line, so line n is at index n - 1; Life relies on this to resume.
    device::Script script_;
    int lastEvent_ = 0;  // the line of the last input delivered
    std::uint64_t dispatched_ = 0;
    std::uint64_t deviceMs_ = 0;
    int starts_ = 0;
    int reshown_ = 0;
    int opened_ = 0;  // streams opened by the player
    FSOUND_STREAM* lastStream_ = nullptr;
    std::uint64_t inView_[5] = {};  // messages handled in each view, VIEW_ABOUT first
    // Empty while the checks hold, and otherwise the text of the first violation.
    std::string broken_;
};

}  // namespace

int RunSoak(int events, std::uint32_t seed) {
    return Soak(events, seed).Run();
}

}  // namespace gyrola::soak
