/*
 * Splits the navigation URL, builds the HTTP POST that carries the token, and picks the voice-call
 * server's address out of the answer. It opens no connection itself and works only on text handed
 * to it. The completeness test and the reply reader share one capacity and one search for the navi
 * element after the status line, so they must be changed together. Any malformed part of a URL or
 * answer gives nullopt instead of a partial result.
 */
#include "protocol-stack/Voip/VoipNavigation.h"

#include <cctype>
#include <charconv>

#include "protocol-stack/Voip/VoipDatagram.h"

namespace voip {

std::optional<NavigationUrl> parseNavigationUrl(std::string_view url) {
    constexpr std::string_view scheme = "http://";
    if (url.substr(0, scheme.size()) != scheme) return std::nullopt;
    url.remove_prefix(scheme.size());
    const auto slash = url.find('/');
    const auto authority = url.substr(0, slash);
    NavigationUrl parsed;
    // The path is kept without its leading slash, which navigationRequest puts back. With no
    // slash, find gives npos and the authority is all that remains.
    parsed.path = slash == std::string_view::npos ? "" : std::string(url.substr(slash + 1));
    const auto colon = authority.find(':');
    parsed.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
        const auto port = portFromText(authority.substr(colon + 1));
        if (!port) return std::nullopt;
        parsed.port = *port;
    }
    if (parsed.host.empty()) return std::nullopt;
    return parsed;
}

std::string percentEncodeToken(std::string_view token) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : token) {
        // isalnum is undefined for negative values, and the shift below needs an unsigned byte to
        // index the digits. A "+" becomes "%2B"; left alone, a form body would read it as a space.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || std::string_view("-_.!~*'()").find(c) != std::string_view::npos) {
            encoded.push_back(c);
        } else {
            encoded.push_back('%');
            encoded.push_back(kHexDigits[byte >> 4]);
            encoded.push_back(kHexDigits[byte & 0x0F]);
        }
    }
    return encoded;
}

std::string navigationRequest(const NavigationUrl& url, std::string_view appKey, std::string_view token) {
    // The body is built first because Content-Length must count the encoded bytes: token "a+b"
    // gives "token=a%2Bb", 11 bytes.
    const std::string body = "token=" + percentEncodeToken(token);
    std::string request;
    request += "POST /" + url.path + " HTTP/1.1\r\n";
    request += "Host: " + url.host + "\r\n";
    // Asks the server to close after answering, so the end of the stream also marks the end of the
    // answer.
    request += "Connection: close\r\n";
    request += "Accept: text/html, text/xml, */*;\r\n";
    request += "User-Agent: Vexaro.VOIP\r\n";
    request += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    request += "Content-type: application/x-www-form-urlencoded\r\n";
    request += "appId: " + std::string(appKey) + "\r\n";
    request += "\r\n";
    return request + body;
}

namespace {

// The text between the first `open` at or after `from` and the `close` after it.
std::optional<std::string_view> navigationTagText(std::string_view text, std::string_view open,
                                                  std::string_view close, size_t from = 0) {
    const auto begin = text.find(open, from);
    if (begin == std::string_view::npos) return std::nullopt;
    const auto end = text.find(close, begin + open.size());
    if (end == std::string_view::npos) return std::nullopt;
    // Adjacent tags give an empty view, not nullopt, so callers test for both. The view points
    // into text and must not outlive it.
    return text.substr(begin + open.size(), end - begin - open.size());
}

}  // namespace

std::optional<VoipServerAddress> readNavigationReply(std::string_view answer) {
    answer = answer.substr(0, kNavigationReplyCapacity);
    if (answer.substr(0, 5) != "HTTP/") return std::nullopt;
    const auto space = answer.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    int status = 0;
    const auto statusText = answer.substr(space + 1);
    // Parsing stops at the first non-digit, so "200 OK" reads as 200 and the reason phrase is
    // ignored.
    if (std::from_chars(statusText.data(), statusText.data() + statusText.size(), status).ec != std::errc() ||
        status != 200)
        return std::nullopt;
    const auto statusLineEnd = answer.find("\r\n");
    if (statusLineEnd == std::string_view::npos) return std::nullopt;
    const auto document = navigationTagText(answer, "<navi>", "</navi>", statusLineEnd);
    if (!document || document->empty()) return std::nullopt;
    // Searched only inside the navi element, so a voipServer tag elsewhere in the answer is not
    // taken.
    const auto server = navigationTagText(*document, "<voipServer>", "</voipServer>");
    if (!server || server->empty()) return std::nullopt;
    const auto colon = server->find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    VoipServerAddress address{std::string(server->substr(0, colon)), 0};
    const auto port = portFromText(server->substr(colon + 1));
    if (!isDottedIpv4(address.host) || !port) return std::nullopt;
    address.port = *port;
    return address;
}

// True means that reading more would not help, not that the answer is usable. An error answer
// without the navi element stays false until the capacity is reached, so a reading loop must also
// stop when the connection ends.
bool navigationReplyComplete(std::string_view answer) {
    if (answer.size() >= kNavigationReplyCapacity) return true;
    const auto statusLineEnd = answer.find("\r\n");
    return statusLineEnd != std::string_view::npos &&
           navigationTagText(answer, "<navi>", "</navi>", statusLineEnd).has_value();
}

}  // namespace voip
