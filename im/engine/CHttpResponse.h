#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Vexaro {

// A download answer as it arrives in pieces: the status line and header (at most 4,096
// bytes), then the body, in a buffer that grows with the bytes that arrived (never past the
// announced size), since the size is only the peer's word. Bytes kept from an
// earlier attempt are joined only to a 206 answer whose Content-Range starts where they
// end; any other answer starts the body afresh. Nothing is ever written past the body.
class CHttpResponse {
  public:
    static constexpr size_t kMaxHeaderBytes = 4096;
    // Larger announced bodies are refused rather than allocated.
    static constexpr int64_t kMaxBodyBytes = 256LL * 1024 * 1024;
    // The body buffer's first size (or the whole body, when smaller); it doubles from there
    // as bytes arrive.
    static constexpr size_t kFirstBodyBytes = 64 * 1024;

    enum class Fault {
        None,
        NotHttp,        // no "HTTP/" status line with a three-digit status
        HeaderTooLong,  // no empty line within the first 4,096 bytes
        RangeMismatch,  // a 206 that does not continue the resumed bytes
        TooLarge,       // an announced size above kMaxBodyBytes
        Encoded,        // a Content-Encoding other than identity
        Overflow,       // more body bytes than announced
    };

    explicit CHttpResponse(std::string resumed = {});

    // Takes one received piece; false once the answer is refused (see GetFault).
    bool Feed(const uint8_t* bytes, size_t count);

    [[nodiscard]] int Status() const { return status_; }
    // 200 or 206: the answers whose body is collected.
    [[nodiscard]] bool Accepted() const { return status_ == 200 || status_ == 206; }
    [[nodiscard]] bool HeaderComplete() const { return headerComplete_; }
    [[nodiscard]] bool BodyComplete() const { return bodyComplete_; }
    // The body length the answer announced: the total of Content-Range, else Content-Length.
    [[nodiscard]] int64_t Total() const { return total_; }
    // Bytes placed in the body so far, resumed bytes included.
    [[nodiscard]] int64_t BodyBytes() const { return bodyBytes_; }
    // The bytes placed so far; once complete, followed by one 0 byte.
    [[nodiscard]] const std::vector<uint8_t>& Body() const { return body_; }
    [[nodiscard]] Fault GetFault() const { return fault_; }
    [[nodiscard]] static const char* FaultText(Fault fault);
    // The status line's reason text ("Not Found").
    [[nodiscard]] const std::string& Reason() const { return reason_; }
    // The value of the first header of that name (names compare without case).
    [[nodiscard]] std::optional<std::string> Header(std::string_view name) const;

    // "HTTP/<version> <three digits>[ <reason>]": the status (100 or more) and the reason,
    // blanks and a trailing CR trimmed; false for anything else.
    [[nodiscard]] static bool ParseStatusLine(std::string_view line, int& status, std::string& reason);

  private:
    bool Refuse(Fault fault);
    bool ParseHeader();
    bool PrepareBody();
    bool TakeBody(const uint8_t* bytes, size_t count);
    bool Append(const uint8_t* bytes, size_t count);

    int status_ = 0;
    std::string reason_;
    std::string header_;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::vector<uint8_t> body_;
    int64_t bodyBytes_ = 0;
    int64_t total_ = 0;
    bool headerComplete_ = false;
    bool bodyComplete_ = false;
    Fault fault_ = Fault::None;
    std::string resumed_;
};

}  // namespace Vexaro
