// The one-instance protocol between two players of one user: one request and one response
// per connection, each a frame of a 32-bit little-endian length and at most kMaxFrame bytes.
//
//   request:  op (1 byte), then by op
//             find:        class length, title length (2 bytes each, in UTF-16 units, at
//                          most kMaxName), class and title (UTF-16LE); empty matches any
//             show:        token (8), show command (4)
//             foreground:  token (8)
//             post:        token (8), message (4), wParam (8), lParam (8)
//   response: status (1 byte), value (8): the token of a found window, or for show whether
//             the window was visible
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace gyrola::device::instance {

enum class Op : std::uint8_t { Find = 1, Show = 2, Foreground = 3, Post = 4 };
enum class Status : std::uint8_t { Ok = 0, Failed = 1, Refused = 2 };

constexpr std::size_t kMaxFrame = 2048;
constexpr std::size_t kMaxName = 256;

struct Request {
    Op op = Op::Find;
    std::u16string className;  // find
    std::u16string title;      // find
    std::uint64_t token = 0;   // show, foreground, post
    std::int32_t cmdShow = 0;  // show
    std::uint32_t message = 0;
    std::uint64_t wParam = 0;
    std::int64_t lParam = 0;
};

struct Response {
    Status status = Status::Failed;
    std::uint64_t value = 0;
};

std::string EncodeRequest(const Request& request);
/// Nothing when the body is not exactly one well-formed request.
std::optional<Request> DecodeRequest(std::string_view body);
std::string EncodeResponse(const Response& response);
std::optional<Response> DecodeResponse(std::string_view body);

/// Sends one frame; false on any failure.
bool SendFrame(int fd, std::string_view body);
/// Receives one frame; nothing on failure, timeout, early end or a frame over kMaxFrame.
std::optional<std::string> ReceiveFrame(int fd);

}  // namespace gyrola::device::instance
