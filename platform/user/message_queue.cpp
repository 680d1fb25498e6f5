/*
 * Keeps posted messages, input, tasks and a quit request in separate stores, so whoever calls the
 * Take methods decides which kind goes first. Producers append or merge at the back; takers get a
 * copy of the oldest entry that passes a MessageFilter. A window has to be added before Post
 * accepts messages for it.
 */
#include "user/message_queue.h"

#include <algorithm>

namespace gyrola::device {

namespace {

const HWND kNoWindow = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

constexpr LPARAM kKeyWasDown = 0x40000000;  // lParam bit 30: the key was down before
constexpr LPARAM kRepeatCount = 0xFFFF;     // lParam bits 0-15

// Whether `msg`, an auto-repeat, only adds to the count of the key-down `last`.
bool RepeatsKeyDown(const MSG& last, const MSG& msg) {
    // A key-down without bit 30 is a fresh press, so it stays a message of its own.
    return msg.message == WM_KEYDOWN && (msg.lParam & kKeyWasDown) && last.message == WM_KEYDOWN &&
           last.hwnd == msg.hwnd && last.wParam == msg.wParam;
}

std::optional<MSG> Take(std::deque<MSG>& queue, const MessageFilter& filter, bool remove) {
    // Messages the filter rejects keep their place, so a filtered take can return a newer message
    // ahead of older ones.
    auto it =
        std::find_if(queue.begin(), queue.end(), [&](const MSG& m) { return filter.Accepts(m); });
    if (it == queue.end()) return std::nullopt;
    MSG msg = *it;
    if (remove) queue.erase(it);
    return msg;
}

}  // namespace

bool MessageFilter::AcceptsMessage(UINT message) const {
    // With just one bound at 0 the range still applies: min 5 and max 0 accept nothing.
    if (min == 0 && max == 0) return true;
    return min <= message && message <= max;
}

bool MessageFilter::AcceptsWindow(HWND window) const {
    if (!hwnd) return true;
    if (hwnd == kNoWindow) return window == nullptr;
    return window == hwnd;
}

void MessageQueue::AddWindow(HWND hwnd) {
    std::lock_guard lock(mutex_);
    windows_.insert(hwnd);
}

void MessageQueue::RemoveWindow(HWND hwnd) {
    std::lock_guard lock(mutex_);
    windows_.erase(hwnd);
    auto forWindow = [hwnd](const MSG& m) { return m.hwnd == hwnd; };
    std::erase_if(posted_, forWindow);
    std::erase_if(input_, forWindow);
}

bool MessageQueue::Post(const MSG& msg) {
    std::lock_guard lock(mutex_);
    // The check and the append share one lock, so RemoveWindow cannot run between them and leave a
    // message for a dead window.
    if (msg.hwnd && !windows_.contains(msg.hwnd)) return false;
    posted_.push_back(msg);
    return true;
}

void MessageQueue::PostInput(const MSG& msg) {
    std::lock_guard lock(mutex_);
    // Comparing only the newest entry keeps order: move, button down, move stays three messages.
    if (msg.message == WM_MOUSEMOVE && !input_.empty() && input_.back().message == WM_MOUSEMOVE &&
        input_.back().hwnd == msg.hwnd) {
        input_.back() = msg;
        return;
    }
    if (!input_.empty() && RepeatsKeyDown(input_.back(), msg)) {
        MSG& last = input_.back();
        // Stops at 0xFFFF, since one more would carry into bit 16, outside the count.
        if ((last.lParam & kRepeatCount) < kRepeatCount) ++last.lParam;
        return;
    }
    input_.push_back(msg);
}

void MessageQueue::PostTask(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
}

void MessageQueue::Quit(int exitCode) {
    std::lock_guard lock(mutex_);
    quit_ = true;
    quitCode_ = exitCode;
}

std::vector<std::function<void()>> MessageQueue::TakeTasks() {
    std::lock_guard lock(mutex_);
    // Handing the tasks out lets them run with the mutex free, so a task may itself call PostTask.
    std::vector<std::function<void()>> tasks(std::make_move_iterator(tasks_.begin()),
                                             std::make_move_iterator(tasks_.end()));
    tasks_.clear();
    return tasks;
}

std::optional<MSG> MessageQueue::TakePosted(const MessageFilter& filter, bool remove) {
    std::lock_guard lock(mutex_);
    return Take(posted_, filter, remove);
}

std::optional<MSG> MessageQueue::TakeInput(const MessageFilter& filter, bool remove) {
    std::lock_guard lock(mutex_);
    return Take(input_, filter, remove);
}

std::optional<MSG> MessageQueue::TakeQuit(const MessageFilter& filter, bool remove) {
    std::lock_guard lock(mutex_);
    // A quit has no window, so only the message range can hold it back.
    if (!quit_ || !filter.AcceptsMessage(WM_QUIT)) return std::nullopt;
    if (remove) quit_ = false;
    MSG msg{};
    msg.message = WM_QUIT;
    msg.wParam = static_cast<WPARAM>(quitCode_);
    msg.pt = pen_;
    return msg;
}

POINT MessageQueue::PenPoint() const {
    std::lock_guard lock(mutex_);
    return pen_;
}

void MessageQueue::SetPenPoint(POINT pt) {
    std::lock_guard lock(mutex_);
    pen_ = pt;
}

}  // namespace gyrola::device
