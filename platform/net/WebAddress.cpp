/*
 * Parses, resolves and classifies web addresses with curl's URL parser and inet_pton. The
 * functions that take a URL run it through parsed(), which yields an owned curl handle or null,
 * then read pieces off that handle with part(); a failed required step comes out as nullopt. The
 * local-network checks take another path: both overloads bring their input to binary form and hand
 * it to isLocalIPv4 or isLocalIPv6. No state is kept between calls.
 */
#include "platform/net/WebAddress.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "platform/base/Text.h"

namespace net {
namespace {

// Lets unique_ptr free the curl handle on every return path of the functions below.
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;

// Reads one piece of a parsed address. A piece the address lacks (no query, no port) is an error
// code from curl and becomes nullopt here. The text curl returns is allocated by curl, so it is
// copied and then released with curl_free.
std::optional<std::string> part(CURLU* url, CURLUPart which, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(url, which, &text, flags) != CURLUE_OK || !text) return std::nullopt;
    std::string out(text);
    curl_free(text);
    return out;
}

Url parsed(const std::string& url) {
    Url parsed(curl_url());
    // Flags 0 mean curl neither guesses nor supplies a scheme: text without one, like a bare host
    // name, fails and gives null.
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return nullptr;
    return parsed;
}

bool isWebScheme(CURLU* url) {
    const auto scheme = part(url, CURLUPART_SCHEME);
    return scheme && (*scheme == "http" || *scheme == "https");
}

// What a browser reads of an address written in a page: no blanks or control characters
// around it, no tab or line break inside it.
std::string cleaned(const std::string& reference) {
    // The casts matter: where char is signed, bytes of UTF-8 text from 0x80 up would be negative,
    // pass the <= 0x20 test and be trimmed as blanks. Text of blanks alone ends with first == last
    // and gives "".
    size_t first = 0, last = reference.size();
    while (first < last && static_cast<unsigned char>(reference[first]) <= 0x20) ++first;
    while (last > first && static_cast<unsigned char>(reference[last - 1]) <= 0x20) --last;
    std::string out;
    out.reserve(last - first);
    for (size_t i = first; i < last; ++i)
        if (reference[i] != '\t' && reference[i] != '\n' && reference[i] != '\r') out += reference[i];
    return out;
}

bool isLocalIPv4(uint32_t address) {
    const auto in = [&](uint32_t network, int bits) {
        return (address >> (32 - bits)) == (network >> (32 - bits));
    };
    return in(0x00000000, 8) ||   // 0/8, "this network": 0.0.0.0 reaches the machine itself
           in(0x7f000000, 8) ||   // 127/8
           in(0x0a000000, 8) ||   // 10/8
           in(0xac100000, 12) ||  // 172.16/12
           in(0xc0a80000, 16) ||  // 192.168/16
           in(0x64400000, 10) ||  // 100.64/10
           in(0xa9fe0000, 16);    // 169.254/16
}

bool isLocalIPv6(const in6_addr& address) {
    const uint8_t* b = address.s6_addr;
    static constexpr uint8_t kMappedPrefix[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    if (std::memcmp(b, kMappedPrefix, sizeof kMappedPrefix) == 0)
        return isLocalIPv4(uint32_t(b[12]) << 24 | uint32_t(b[13]) << 16 | uint32_t(b[14]) << 8 | b[15]);
    static constexpr uint8_t kZeros[15] = {};
    if (std::memcmp(b, kZeros, sizeof kZeros) == 0) return b[15] <= 1;  // :: and ::1
    // The masks drop the bits outside the prefix: 0xfd & 0xfe is 0xfc, and for linkLocal a second
    // byte from 0x80 to 0xbf passes.
    const bool uniqueLocal = (b[0] & 0xfe) == 0xfc;                     // fc00::/7
    const bool linkLocal = b[0] == 0xfe && (b[1] & 0xc0) == 0x80;       // fe80::/10
    return uniqueLocal || linkLocal;
}

}  // namespace

std::optional<std::string> resolvedWebAddress(const std::string& base, const std::string& reference) {
    const std::string written = cleaned(reference);
    if (written.empty()) return std::nullopt;
    Url url = parsed(base);
    // Setting a URL on a handle that already holds one resolves it against the first: "../z" on a
    // base path "/x/y" gives "/z". An absolute reference replaces the base, scheme included, which
    // is why the scheme is tested again afterwards. CURLU_ALLOW_SPACE makes the parser accept
    // spaces and CURLU_URLENCODE escapes them.
    if (!url || !isWebScheme(url.get()) ||
        curl_url_set(url.get(), CURLUPART_URL, written.c_str(), CURLU_URLENCODE | CURLU_ALLOW_SPACE) !=
            CURLUE_OK ||
        !isWebScheme(url.get()))
        return std::nullopt;
    return part(url.get(), CURLUPART_URL);
}

std::optional<std::string> webOriginOf(const std::string& url) {
    Url parsedUrl = parsed(url);
    if (!parsedUrl) return std::nullopt;
    const auto scheme = part(parsedUrl.get(), CURLUPART_SCHEME);
    const auto host = part(parsedUrl.get(), CURLUPART_HOST);
    // CURLU_DEFAULT_PORT fills in the scheme's own port, 443 for https. Without it an address that
    // names no port would yield no origin.
    const auto port = part(parsedUrl.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || !port) return std::nullopt;
    return base::text::toLower(*scheme + "://" + *host + ":" + *port);
}

std::optional<WebAddressParts> webAddressParts(const std::string& url) {
    Url parsedUrl = parsed(url);
    if (!parsedUrl || !isWebScheme(parsedUrl.get())) return std::nullopt;
    // The pieces are read without decoding, so a "%2F" in the path stays as it is and is not
    // mistaken for a separator.
    WebAddressParts parts;
    parts.scheme = base::text::toLower(part(parsedUrl.get(), CURLUPART_SCHEME).value_or(""));
    parts.host = part(parsedUrl.get(), CURLUPART_HOST).value_or("");
    parts.path = part(parsedUrl.get(), CURLUPART_PATH).value_or("/");
    if (parts.path.empty() || parts.path.front() != '/') parts.path.insert(0, "/");
    parts.query = part(parsedUrl.get(), CURLUPART_QUERY).value_or("");
    return parts;
}

std::optional<std::string> literalHostOf(const std::string& url) {
    Url parsedUrl = parsed(url);
    if (!parsedUrl) return std::nullopt;
    auto host = part(parsedUrl.get(), CURLUPART_HOST);
    if (!host) return std::nullopt;
    // "[::1]" becomes "::1", the form inet_pton reads.
    if (host->size() >= 2 && host->front() == '[' && host->back() == ']')
        *host = host->substr(1, host->size() - 2);
    // A zone ("fe80::1%eth0") is no part of the address.
    const std::string address = host->substr(0, host->find('%'));
    in_addr v4{};
    in6_addr v6{};
    // The binary results are discarded; the calls just test that the text is an address. inet_pton
    // takes IPv4 only as four decimal numbers, so a host name fails both.
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1 || inet_pton(AF_INET6, address.c_str(), &v6) == 1)
        return address;
    return std::nullopt;
}

bool isLocalNetworkAddress(std::string_view ip) {
    // Cuts off a zone and makes the null-terminated copy inet_pton needs, which a string_view does
    // not promise.
    const std::string text(ip.substr(0, ip.find('%')));
    in_addr v4{};
    // inet_pton stores network byte order, while isLocalIPv4 compares in host order.
    if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return isLocalIPv4(ntohl(v4.s_addr));
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) return isLocalIPv6(v6);
    return false;
}

bool isLocalNetworkAddress(const sockaddr& address) {
    if (address.sa_family == AF_INET) {
        sockaddr_in v4{};
        // Copied rather than cast, which avoids reading a sockaddr through a pointer to an
        // unrelated type.
        std::memcpy(&v4, &address, sizeof v4);
        return isLocalIPv4(ntohl(v4.sin_addr.s_addr));
    }
    if (address.sa_family == AF_INET6) {
        sockaddr_in6 v6{};
        std::memcpy(&v6, &address, sizeof v6);
        return isLocalIPv6(v6.sin6_addr);
    }
    // Another family (a Unix socket) is of this machine.
    return true;
}

}  // namespace net
