// A headless device with a fake host that records what the window system asks of it, a
// window class whose procedure logs every message, and helpers to run the message loop.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "core/device.h"
#include "support/test_device.h"
#include "win/windows.h"

namespace gyrola::test {

class FakeHost : public device::Host {
  public:
    explicit FakeHost(device::Device& device) : device_(device) {}

    // Runs the next scripted step if any; else moves virtual time to the deadline. With
    // neither, or past `endAt`, the run is over.
    bool WaitForInput(std::optional<std::uint64_t> deadline) override {
        waits.push_back(deadline);
        if (!script.empty()) {
            auto step = std::move(script.front());
            script.pop_front();
            step();
            return true;
        }
        if (!deadline || *deadline > endAt) return false;
        device_.clock.AdvanceTo(*deadline);
        return true;
    }
    void PollInput() override {
        ++polls;
        if (onPoll) onPoll();
    }
    void Wake() override { ++wakes; }
    void Present() override { ++presents; }
    void ShowMessageBox(std::u16string_view caption, std::u16string_view text) override {
        boxes.emplace_back(caption, text);
    }
    void Beep() override { ++beeps; }
    void Raise() override { ++raises; }
    bool Interactive() const override { return interactive; }

    std::deque<std::function<void()>> script;  // input steps, one per WaitForInput
    std::uint64_t endAt = UINT64_MAX;          // no waiting past this device time
    std::function<void()> onPoll;              // runs inside PollInput
    bool interactive = false;                  // a person answers message boxes
    std::vector<std::optional<std::uint64_t>> waits;
    std::vector<std::pair<std::u16string, std::u16string>> boxes;
    int polls = 0;
    std::atomic<int> wakes = 0;
    int presents = 0;
    int beeps = 0;
    int raises = 0;

  private:
    device::Device& device_;
};

// How a message reached a window procedure.
enum class How { Sent, Queued };

struct Seen {
    HWND hwnd;
    UINT message;
    How how;
    WPARAM wParam;
    LPARAM lParam;
};

// What `LoggingProc` heard, and how a test answers some messages itself.
struct MessageLog {
    std::vector<Seen> seen;
    // Returns the result for a message it handles, or nothing to leave it to DefWindowProcW.
    std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)> answer;
    const MSG* dispatching = nullptr;  // the message DispatchMessageW is delivering

    // The messages (hwnd, message, how) seen, leaving out those not in `keep` when given.
    std::vector<std::tuple<HWND, UINT, How>> Trace(std::vector<UINT> keep = {}) const {
        std::vector<std::tuple<HWND, UINT, How>> out;
        for (const Seen& s : seen) {
            if (keep.empty() || std::find(keep.begin(), keep.end(), s.message) != keep.end()) {
                out.emplace_back(s.hwnd, s.message, s.how);
            }
        }
        return out;
    }
};

inline MessageLog* g_log = nullptr;

inline LRESULT LoggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Windows left open hear of the device's shutdown after the test has stopped listening.
    if (!g_log) return DefWindowProcW(hwnd, msg, wParam, lParam);
    How how = How::Sent;
    if (g_log->dispatching && g_log->dispatching->hwnd == hwnd &&
        g_log->dispatching->message == msg) {
        how = How::Queued;
        g_log->dispatching = nullptr;
    }
    g_log->seen.push_back({hwnd, msg, how, wParam, lParam});
    if (g_log->answer) {
        if (auto result = g_log->answer(hwnd, msg, wParam, lParam)) return *result;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

inline constexpr const WCHAR* kTestClass = u"Test Window";

class UserTest : public ::testing::Test {
  protected:
    UserTest()
        : device_({}, [this](device::Device& d) {
              auto host = std::make_unique<FakeHost>(d);
              host_ = host.get();
              return host;
          }) {
        g_log = &log_;
        WNDCLASSW wc{};
        wc.lpfnWndProc = LoggingProc;
        wc.lpszClassName = kTestClass;
        RegisterClassW(&wc);
    }
    ~UserTest() override { g_log = nullptr; }

    device::Device& device() { return device_.device(); }
    FakeHost& host() { return *host_; }

    HWND Create(DWORD style, RECT r, HWND parent = nullptr, int id = 0, const WCHAR* title = u"") {
        return CreateWindowExW(
            0, kTestClass, title, style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
            reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr, nullptr);
    }

    // Retrieves and dispatches with PeekMessageW until nothing is left that is due now.
    void Pump() {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return;
            Dispatch(msg);
        }
    }
    void Dispatch(const MSG& msg) {
        log_.dispatching = &msg;
        DispatchMessageW(&msg);
        log_.dispatching = nullptr;
    }
    // Moves device time on by `ms` and pumps.
    void Advance(std::uint64_t ms) {
        device().clock.AdvanceTo(device().clock.Now() + ms);
        Pump();
    }

    MessageLog log_;

  private:
    FakeHost* host_ = nullptr;  // set while `device_` boots, so declared before it
    TestDevice device_;
};

}  // namespace gyrola::test
