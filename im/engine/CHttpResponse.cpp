/*
 * Parses an HTTP answer from pieces of any size and gathers the body of a 200 or 206. Feed
 * collects bytes up to the empty line; ParseHeader then reads the status, fields and announced
 * size, and PrepareBody checks them and puts resumed bytes in front. Only after that does TakeBody
 * accept the remainder of the piece and the later ones. A fault is final: Refuse drops the body
 * and Feed returns false from then on.
 */
#include "im/engine/CHttpResponse.h"

#include <strings.h>
#include <algorithm>

#include "im/engine/EngineText.h"

namespace Vexaro {
namespace {

constexpr std::string_view kHttpPrefix = "HTTP/";
constexpr std::string_view kHeaderEnd = "\r\n\r\n";

// Blanks around a header value or reason text, and a line's carriage return.
std::string TrimBlanks(std::string_view text) {
    return TrimCharacters(text, " \t\r");
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The first number after the unit of "bytes S-E/T", or -1 when there is none.
int64_t RangeStart(const std::string& contentRange) {
    const size_t digit = contentRange.find_first_of("0123456789");
    const size_t slash = contentRange.find('/');
    if (digit == std::string::npos || (slash != std::string::npos && digit > slash)) return -1;
    return ParseDecimal(std::string_view(contentRange).substr(digit));
}

}  // namespace

CHttpResponse::CHttpResponse(std::string resumed) : resumed_(std::move(resumed)) {}

const char* CHttpResponse::FaultText(Fault fault) {
    switch (fault) {
        case Fault::None:
            return "";
        case Fault::NotHttp:
            return "invalid http answer";
        case Fault::HeaderTooLong:
            return "http header too long";
        case Fault::RangeMismatch:
            return "download range mismatch";
        case Fault::TooLarge:
            return "download data too large";
        case Fault::Encoded:
            return "download data encoded";
        case Fault::Overflow:
            return "download data larger than announced";
    }
    return "";
}

std::optional<std::string> CHttpResponse::Header(std::string_view name) const {
    for (const auto& [key, value] : headers_)
        if (EqualsIgnoringCase(key, name)) return value;
    return std::nullopt;
}

// The result is always false, so callers can record the fault and return in one statement.
bool CHttpResponse::Refuse(Fault fault) {
    fault_ = fault;
    body_.clear();
    body_.shrink_to_fit();
    bodyBytes_ = 0;
    bodyComplete_ = false;
    return false;
}

bool CHttpResponse::Feed(const uint8_t* bytes, size_t count) {
    if (fault_ != Fault::None) return false;
    if (bytes == nullptr || count == 0) return true;
    if (headerComplete_) return TakeBody(bytes, count);

    // Up to three bytes of the four-byte header end may have come with earlier pieces. With 100
    // bytes held that end in "\r\n\r", the search restarts at 97 and finds the end once "\n"
    // arrives.
    const size_t searchFrom = header_.size() < 3 ? 0 : header_.size() - 3;
    header_.append(reinterpret_cast<const char*>(bytes), count);
    // Compares only as much of the prefix as has arrived, so "HT" passes for now while a wrong
    // first byte is refused at once.
    const size_t prefix = std::min(header_.size(), kHttpPrefix.size());
    if (header_.compare(0, prefix, kHttpPrefix.substr(0, prefix)) != 0) return Refuse(Fault::NotHttp);
    const size_t end = header_.find(kHeaderEnd, searchFrom);
    if (end == std::string::npos) {
        return header_.size() <= kMaxHeaderBytes || Refuse(Fault::HeaderTooLong);
    }
    // The piece may also carry body bytes, so the header's own length is measured and not the
    // buffer's: an end at 4092 just fits, one at 4093 does not.
    if (end + kHeaderEnd.size() > kMaxHeaderBytes) return Refuse(Fault::HeaderTooLong);

    // Whatever followed the empty line is the start of the body.
    const std::string rest = header_.substr(end + kHeaderEnd.size());
    // Also cuts the last line's CRLF, which is why ParseHeader accepts a line that ends with the
    // text.
    header_.resize(end);
    headerComplete_ = true;
    if (!ParseHeader() || !PrepareBody()) return false;
    return TakeBody(reinterpret_cast<const uint8_t*>(rest.data()), rest.size());
}

bool CHttpResponse::ParseStatusLine(std::string_view line, int& status, std::string& reason) {
    const size_t space = line.find(' ');
    if (line.substr(0, kHttpPrefix.size()) != kHttpPrefix || space == std::string_view::npos ||
        line.size() < space + 4)
        return false;
    // In "HTTP/1.1 404 Not Found" the space is at 8, the code at 9 to 11 and the reason from 12
    // on. The size check above guarantees the three characters, and a fourth digit as in "2000" is
    // rejected below.
    const std::string_view code = line.substr(space + 1, 3);
    if (!std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; }) ||
        (line.size() > space + 4 && line[space + 4] != ' ' && line[space + 4] != '\r'))
        return false;
    const int value = static_cast<int>(ParseDecimal(code));
    if (value < 100) return false;
    status = value;
    reason = TrimBlanks(line.substr(space + 4));
    return true;
}

bool CHttpResponse::ParseHeader() {
    const std::string_view text = header_;
    const size_t lineEnd = std::min(text.find("\r\n"), text.size());
    if (!ParseStatusLine(text.substr(0, lineEnd), status_, reason_)) return Refuse(Fault::NotHttp);

    size_t position = lineEnd + 2;
    while (position < text.size()) {
        const size_t next = std::min(text.find("\r\n", position), text.size());
        const std::string_view line = text.substr(position, next - position);
        // Splits at the first colon, so a value may contain more of them; a line without one is
        // skipped.
        const size_t colon = line.find(':');
        if (colon != std::string_view::npos)
            headers_.emplace_back(std::string(line.substr(0, colon)), TrimBlanks(line.substr(colon + 1)));
        position = next + 2;
    }

    // Content-Range takes precedence because a partial answer's Content-Length covers only the
    // part sent: "bytes 500-999/1000" with a length of 500 gives a total of 1000.
    if (const auto range = Header("Content-Range")) {
        const size_t slash = range->find('/');
        total_ = slash == std::string::npos ? 0 : ParseDecimal(std::string_view(*range).substr(slash + 1));
    } else if (const auto length = Header("Content-Length")) {
        total_ = ParseDecimal(*length);
    }
    return true;
}

bool CHttpResponse::PrepareBody() {
    // Not a fault: Feed goes on returning true and the body bytes are ignored, so the caller can
    // still read the status and reason.
    if (!Accepted()) {
        resumed_.clear();
        return true;
    }
    if (const auto encoding = Header("Content-Encoding");
        encoding && !EqualsIgnoringCase(*encoding, "identity"))
        return Refuse(Fault::Encoded);
    // Has to precede the first Append, which sizes its buffer from the total.
    if (total_ > kMaxBodyBytes) return Refuse(Fault::TooLarge);
    if (status_ == 206) {
        const auto range = Header("Content-Range");
        const int64_t start = range ? RangeStart(*range) : -1;
        // With 500 bytes kept, only a start of 500 fits; a missing Content-Range gives -1, which
        // matches no size. Requiring the start to lie below the total also keeps the resumed bytes
        // from filling or exceeding the body.
        if (start != static_cast<int64_t>(resumed_.size()) || (total_ > 0 && start >= total_))
            return Refuse(Fault::RangeMismatch);
    } else {
        // A whole answer to a ranged request: the kept bytes are not part of it.
        resumed_.clear();
    }
    // Without a positive announced size nothing is collected and BodyComplete stays false.
    if (total_ < 1) return true;
    const std::string resumed = std::move(resumed_);
    resumed_.clear();
    return Append(reinterpret_cast<const uint8_t*>(resumed.data()), resumed.size());
}

bool CHttpResponse::TakeBody(const uint8_t* bytes, size_t count) {
    if (count == 0 || !Accepted() || total_ < 1) return true;
    // With 900 of 1000 bytes held, 100 more fit and 101 are refused. Once the body is complete the
    // remainder is 0, so Append is never reached again and cannot count the closing 0 byte as
    // body.
    if (static_cast<int64_t>(count) > total_ - bodyBytes_) return Refuse(Fault::Overflow);
    return Append(bytes, count);
}

bool CHttpResponse::Append(const uint8_t* bytes, size_t count) {
    // The whole body and its closing 0 byte, which the last piece's growth makes room for.
    const size_t whole = static_cast<size_t>(total_) + 1;
    const size_t needed = body_.size() + count + 1;
    // Doubles the capacity up to the final size: for a total of 200000 arriving in small pieces it
    // asks for 65536, 131072 and then 200001 bytes.
    if (needed > body_.capacity())
        body_.reserve(std::min(whole, std::max({needed, body_.capacity() * 2, kFirstBodyBytes})));
    body_.insert(body_.end(), bytes, bytes + count);
    bodyBytes_ = static_cast<int64_t>(body_.size());
    bodyComplete_ = bodyBytes_ == total_;
    // Added after bodyBytes_ is taken, so a complete body_ holds one byte more than BodyBytes
    // reports.
    if (bodyComplete_) body_.push_back(0);
    return true;
}

}  // namespace Vexaro
