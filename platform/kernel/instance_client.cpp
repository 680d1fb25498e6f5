// The calls the window system forwards when a window is another player's.
#include "core/device.h"
#include "kernel/instance.h"
#include "kernel/instance_protocol.h"
#include "kernel/instance_socket.h"
#include "kernel/kernel_state.h"
#include "win/kernel.h"

namespace gyrola::device::instance {

namespace {

// A remote handle is its serial number times two with the top bit set: local windows' handles
// never reach the top bit, and the low bit stays clear as theirs do.
constexpr std::uintptr_t kRemoteBit = std::uintptr_t{1} << (sizeof(std::uintptr_t) * 8 - 1);
constexpr int kAnswerTimeoutMs = 3000;  // the server answers from its own thread

InstanceState& State() {
    return Current().kernel->instance;
}

// One request to the other player; nothing when none answers.
std::optional<Response> Ask(const Request& request) {
    const auto connection = ConnectToServer(State().dir);
    if (!connection) return std::nullopt;
    SetTimeouts(connection->get(), kAnswerTimeoutMs);
    if (!SendFrame(connection->get(), EncodeRequest(request))) return std::nullopt;
    const auto body = ReceiveFrame(connection->get());
    return body ? DecodeResponse(*body) : std::nullopt;
}

std::optional<Response> AskAbout(HWND hwnd, Request request) {
    const auto token = State().remote.TokenOf(hwnd);
    if (!token) return std::nullopt;
    request.token = *token;
    const auto response = Ask(request);
    if (!response || response->status != Status::Ok) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);  // gone, or the other player refused
        return std::nullopt;
    }
    return response;
}

}  // namespace

HWND RemoteHandles::HandleFor(std::uint64_t token) {
    std::lock_guard lock(mutex_);
    auto [it, added] = serialByToken_.try_emplace(token, nextSerial_);
    if (added) tokenBySerial_.emplace(nextSerial_++, token);
    return reinterpret_cast<HWND>(kRemoteBit | static_cast<std::uintptr_t>(it->second << 1));
}

std::optional<std::uint64_t> RemoteHandles::TokenOf(HWND hwnd) const {
    const auto value = reinterpret_cast<std::uintptr_t>(hwnd);
    if (!(value & kRemoteBit)) return std::nullopt;
    std::lock_guard lock(mutex_);
    const auto it = tokenBySerial_.find((value & ~kRemoteBit) >> 1);
    if (it == tokenBySerial_.end()) return std::nullopt;
    return it->second;
}

HWND FindRemoteWindow(std::u16string_view className, std::u16string_view title) {
    InstanceState& state = State();
    // A player that serves is the one that others find: it has nobody to ask, and so the
    // lookups it makes for others stay local instead of coming back through the socket.
    if (!state.enabled || state.server) return nullptr;
    if (className.size() > kMaxName || title.size() > kMaxName) return nullptr;
    Request request;
    request.op = Op::Find;
    request.className = className;
    request.title = title;
    const auto response = Ask(request);
    if (!response || response->status != Status::Ok) return nullptr;
    return state.remote.HandleFor(response->value);
}

bool IsRemote(HWND hwnd) {
    return State().remote.TokenOf(hwnd).has_value();
}

// Answers as ShowWindow does: whether the window was visible before.
bool RemoteShowWindow(HWND hwnd, int cmdShow) {
    Request request;
    request.op = Op::Show;
    request.cmdShow = cmdShow;
    const auto response = AskAbout(hwnd, request);
    return response && response->value != 0;
}

bool RemoteSetForegroundWindow(HWND hwnd) {
    Request request;
    request.op = Op::Foreground;
    return AskAbout(hwnd, request).has_value();
}

bool RemotePostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    Request request;
    request.op = Op::Post;
    request.message = msg;
    request.wParam = wParam;
    request.lParam = static_cast<std::int64_t>(lParam);
    return AskAbout(hwnd, request).has_value();
}

}  // namespace gyrola::device::instance
