/*
 * Turns requests and responses into bytes and back, and moves them over a socket as
 * length-prefixed frames. Writer and Reader handle single fields; the bytes carry no field names
 * or types, so an encoder and its decoder must keep the same fields, widths and order. SendFrame
 * and ReceiveFrame look at nothing but the length, and the decoders then judge the body. Failures
 * come back as false or nothing, with no partial message handed on.
 */
#include "kernel/instance_protocol.h"

#include <sys/socket.h>

#include <cerrno>

namespace gyrola::device::instance {

namespace {

class Writer {
  public:
    template <typename T>
    void Put(T value) {
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            // The low byte goes first whatever the host's order: the 16-bit value 0x1234 is stored
            // as 34 12. The type of the argument sets the width, so callers cast sizes to the
            // width they mean.
            bytes_.push_back(static_cast<char>(static_cast<std::uint64_t>(value) >> (8 * i)));
        }
    }
    void Put(std::u16string_view text) {
        for (const char16_t c : text) Put<std::uint16_t>(c);
    }
    std::string Take() { return std::move(bytes_); }

  private:
    std::string bytes_;
};

// Reads fields in order; any read past the end fails the whole message.
class Reader {
  public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    template <typename T>
    T Get() {
        std::uint64_t value = 0;
        if (bytes_.size() < sizeof(T)) {
            // ok_ is not set back, so a later, shorter read that fits cannot rescue the message in
            // Done.
            ok_ = false;
            return T{};
        }
        for (std::size_t i = 0; i < sizeof(T); ++i) {
            // Going through uint8_t keeps a signed char such as 0xFF from spreading ones over the
            // higher bytes.
            value |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(bytes_[i])) << (8 * i);
        }
        bytes_.remove_prefix(sizeof(T));
        return static_cast<T>(value);
    }
    std::u16string Text(std::size_t units) {
        std::u16string text;
        // Stops at the first failed read, so a length larger than the body does not build a long
        // text.
        for (std::size_t i = 0; i < units && ok_; ++i) text.push_back(Get<std::uint16_t>());
        return text;
    }
    /// Whether every read succeeded and nothing is left over.
    bool Done() const { return ok_ && bytes_.empty(); }

  private:
    std::string_view bytes_;
    bool ok_ = true;
};

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE, which by default
        // ends the process. send may take only part of the data, hence the loop.
        const ssize_t put = send(fd, data, size, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

bool ReadAll(int fd, char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t got = recv(fd, data, size, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        data += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

std::string EncodeRequest(const Request& r) {
    Writer w;
    w.Put(static_cast<std::uint8_t>(r.op));
    switch (r.op) {
        case Op::Find:
            // FindRemoteWindow limits both names to kMaxName, so the sizes fit 16 bits. Two full
            // names make 1 + 4 + 1024 = 1029 bytes, under kMaxFrame.
            w.Put(static_cast<std::uint16_t>(r.className.size()));
            w.Put(static_cast<std::uint16_t>(r.title.size()));
            w.Put(std::u16string_view(r.className));
            w.Put(std::u16string_view(r.title));
            break;
        case Op::Show:
            w.Put(r.token);
            w.Put(r.cmdShow);
            break;
        case Op::Foreground:
            w.Put(r.token);
            break;
        case Op::Post:
            w.Put(r.token);
            w.Put(r.message);
            w.Put(r.wParam);
            w.Put(r.lParam);
            break;
    }
    return w.Take();
}

std::optional<Request> DecodeRequest(std::string_view body) {
    Reader r(body);
    Request request;
    // An empty body gives op 0, which no enumerator has, so it ends in the default case like an
    // unknown op.
    request.op = static_cast<Op>(r.Get<std::uint8_t>());
    switch (request.op) {
        case Op::Find: {
            const std::size_t classUnits = r.Get<std::uint16_t>();
            const std::size_t titleUnits = r.Get<std::uint16_t>();
            if (classUnits > kMaxName || titleUnits > kMaxName) return std::nullopt;
            request.className = r.Text(classUnits);
            request.title = r.Text(titleUnits);
            break;
        }
        case Op::Show:
            request.token = r.Get<std::uint64_t>();
            request.cmdShow = r.Get<std::int32_t>();
            break;
        case Op::Foreground:
            request.token = r.Get<std::uint64_t>();
            break;
        case Op::Post:
            request.token = r.Get<std::uint64_t>();
            request.message = r.Get<std::uint32_t>();
            request.wParam = r.Get<std::uint64_t>();
            request.lParam = r.Get<std::int64_t>();
            break;
        default:
            return std::nullopt;
    }
    if (!r.Done()) return std::nullopt;
    return request;
}

std::string EncodeResponse(const Response& response) {
    Writer w;
    w.Put(static_cast<std::uint8_t>(response.status));
    w.Put(response.value);
    return w.Take();
}

std::optional<Response> DecodeResponse(std::string_view body) {
    Reader r(body);
    Response response;
    const auto status = r.Get<std::uint8_t>();
    response.value = r.Get<std::uint64_t>();
    // status is tested before the cast: 0 to 2 pass, 3 and above give nothing.
    if (!r.Done() || status > static_cast<std::uint8_t>(Status::Refused)) return std::nullopt;
    response.status = static_cast<Status>(status);
    return response;
}

bool SendFrame(int fd, std::string_view body) {
    if (body.size() > kMaxFrame) return false;
    Writer header;
    header.Put(static_cast<std::uint32_t>(body.size()));
    const std::string frame = header.Take() + std::string(body);
    return WriteAll(fd, frame.data(), frame.size());
}

std::optional<std::string> ReceiveFrame(int fd) {
    char header[4];
    if (!ReadAll(fd, header, sizeof header)) return std::nullopt;
    Reader r(std::string_view(header, sizeof header));
    const std::uint32_t length = r.Get<std::uint32_t>();
    // The peer chooses length, so it is checked before memory is set aside for it.
    if (length > kMaxFrame) return std::nullopt;
    std::string body(length, '\0');
    if (!ReadAll(fd, body.data(), body.size())) return std::nullopt;
    return body;
}

}  // namespace gyrola::device::instance
