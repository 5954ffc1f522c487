#pragma once

#include <optional>
#include <string>
#include <string_view>

// Finding the voice-call server: an HTTP POST of the connect token to the messaging service's
// navigation URL, whose answer names the server in its "voipServer" element as "IPv4:port".
namespace voip {

// The most of the navigation answer that is read: a document ending further on fails.
inline constexpr size_t kNavigationReplyCapacity = 1020;

struct NavigationUrl {
    std::string host;
    int port = 80;
    std::string path;  // without its leading "/", "navi.xml"
};

// "http://host[:port]/path"; nullopt for another scheme, no host, or a port outside 1 to 65535.
[[nodiscard]] std::optional<NavigationUrl> parseNavigationUrl(std::string_view url);

// Letters, digits and - _ . ! ~ * ' ( ) stay; every other byte becomes "%XX" (upper case).
[[nodiscard]] std::string percentEncodeToken(std::string_view token);

// The request's bytes: the fixed header lines, "appId", an empty line and "token=<encoded>".
[[nodiscard]] std::string navigationRequest(const NavigationUrl& url, std::string_view appKey,
                                            std::string_view token);

struct VoipServerAddress {
    std::string host;  // dotted IPv4
    int port = 0;
};

// The voice-call server an answer names, reading at most its first kNavigationReplyCapacity
// bytes: it must start with "HTTP/", carry status 200 and a "<navi>" document, closed within
// those bytes, whose "voipServer" is a dotted IPv4 address and a port of 1 to 65535.
[[nodiscard]] std::optional<VoipServerAddress> readNavigationReply(std::string_view answer);

// Whether the answer read so far holds all that readNavigationReply looks at, so that reading
// can stop before the server closes.
[[nodiscard]] bool navigationReplyComplete(std::string_view answer);

}  // namespace voip
