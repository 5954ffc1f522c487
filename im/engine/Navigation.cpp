/*
 * Finds the messaging server for a ConnectionManager, from a cached document or by an HTTP POST
 * over a plain socket. FetchNavigation drives the rest: it tries the cached document first, then
 * picks an address for the navigation host, posts the request, parses the answer and stores what
 * it learned for the next call. A cached document that is too old is kept aside and used when the
 * network fails. The callback pointer and the retry flag are process-wide atomics; other state
 * lives in the manager, the static settings of ConnectionManager and the cache files.
 */
#include "im/engine/Navigation.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <vector>

#include "im/engine/ConnectionManager.h"
#include "im/engine/EngineNet.h"
#include "im/engine/EngineText.h"
#include "im/engine/EngineTime.h"
#include "im/engine/ICallback.h"
#include "im/engine/Md5.h"
#include "im/engine/StatusCodes.h"
#include "platform/base/Files.h"

namespace Vexaro {
namespace {

constexpr const char* kNavigationVersion = "2.5.2";
constexpr const char* kFailureText = "navi:get server info error.";
// Bounds both the bytes Exchange collects and the chunk sizes that ParseNavigationAnswer
// accumulates.
constexpr size_t kMaxAnswer = 1024 * 1024;

std::atomic<NavigationCallback> gNavigationCallback{nullptr};
// Set by the first refused answer that came through a host-file address. It outlives the call, so
// later refusals in the same process are reported at once.
std::atomic<bool> gHostFileRetryDone{false};

// Tells failures to get an answer from answers that were bad. Only the former let FetchNavigation
// fall back to an expired cached server. An answer over the size limit counts as a receive failure
// and so belongs here too.
bool IsTransportFailure(int code) {
    return code == codes::kNetworkUnavailable || code == codes::kNavigationSendFailed ||
           code == codes::kNavigationConnectFailed || code == codes::kNavigationReceiveFailed ||
           code == codes::kNameNotResolved;
}

// Sends the request and reads until the document is complete or the peer closes.
int Exchange(int fd, const std::string& request, std::string& answer) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; without it SIGPIPE
    // would by default end the process.
    const ssize_t sent = ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    if (sent <= 0) return codes::kNavigationSendFailed;
    char buffer[1024];
    // The whole answer is searched after each read because the closing tag may be split across two
    // reads.
    while (answer.find("</navi>") == std::string::npos) {
        const ssize_t count = ::recv(fd, buffer, sizeof buffer, 0);
        // A close by the peer is a normal end: refusals carry no closing tag, and the request asks
        // for "Connection: close". Whether the text is usable is left to the parser, even when it
        // is empty.
        if (count == 0) return 0;
        if (count < 0) return codes::kNavigationReceiveFailed;
        answer.append(buffer, static_cast<size_t>(count));
        if (answer.size() > kMaxAnswer) return codes::kNavigationReceiveFailed;
    }
    return 0;
}

struct ParsedUrl {
    std::string host;
    std::string path;
    int port = 80;
};

// Requires a scheme and a slash after the host, so a URL without a path yields nullopt. A URL
// whose host part is "h:81" and whose rest is "/p" gives host "h", port 81 and path "/p", the
// slash included.
std::optional<ParsedUrl> ParseUrl(const std::string& url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return std::nullopt;
    // Starting 3 characters on skips "://", whose own slashes would otherwise be taken for the
    // start of the path.
    const size_t slash = url.find('/', scheme + 3);
    if (slash == std::string::npos) return std::nullopt;
    ParsedUrl parsed;
    std::string hostPort = url.substr(scheme + 3, slash - scheme - 3);
    parsed.path = url.substr(slash);
    if (!SplitHostPort(hostPort, &parsed.host, parsed.port) || parsed.host.empty()) return std::nullopt;
    return parsed;
}

// Returns false in every case so that FetchNavigation can report and leave in one statement. A
// missing callback is tolerated, and the text is the same for every code.
bool Fail(ConnectionManager& manager, int code) {
    if (ICallback* callback = manager.TakeConnectCallback()) callback->OnResponse(code, kFailureText);
    return false;
}

}  // namespace

std::string NavigationCacheKey(const std::string& appKey, const std::string& token) {
    const std::string keyed = appKey + token;
    // The two parts are joined without a separator, so "ab" with "c" and "a" with "bc" give the
    // same digest. ReadNavigationCache therefore depends on its separate comparison of the app key
    // line.
    Md5 md5(keyed.data(), keyed.size());
    return md5.HexDigest();
}

std::string CacheFilePath(const std::string& name) {
    const std::string directory = ConnectionManager::CacheDirectory();
    if (directory.empty()) return {};
    return directory + "/" + name;
}

std::optional<std::string> ReadCacheFile(const std::string& name) {
    const std::string path = CacheFilePath(name);
    if (path.empty()) return std::nullopt;
    auto content = base::files::read(path);
    // An empty file counts as a missing one, so callers never receive an empty string.
    if (!content || content->empty()) return std::nullopt;
    return content;
}

bool WriteCacheFile(const std::string& name, const std::string& content) {
    const std::string path = CacheFilePath(name);
    if (path.empty()) return false;
    return base::files::writeAtomically(path, content, /*ownerOnly=*/true);
}

// The file holds the app key, the digest, a time stamp and then the XML, which may itself contain
// line breaks. A false result has two meanings: xml untouched when the cache is absent or belongs
// to others, xml filled when it is merely too old.
bool ReadNavigationCache(const std::string& appKey, const std::string& token, std::string& xml,
                         double maxAge) {
    if (appKey.empty() || token.empty()) return false;
    const std::optional<std::string> text = ReadCacheFile("navcache");
    if (!text) return false;
    const size_t first = text->find('\n');
    // A missing line break is passed on as npos through both steps, so the single check of the
    // third one covers all three.
    const size_t second = first == std::string::npos ? first : text->find('\n', first + 1);
    const size_t third = second == std::string::npos ? second : text->find('\n', second + 1);
    if (third == std::string::npos) return false;
    if (text->substr(0, first) != appKey) return false;
    if (text->substr(first + 1, second - first - 1) != NavigationCacheKey(appKey, token)) return false;
    const std::string stamp = text->substr(second + 1, third - second - 1);
    // The document's opening tag in the place of the stamp means the file has no age to judge, so
    // it is rejected.
    if (stamp == "<navi>") return false;
    // Must stay ahead of the age test: FetchNavigation uses an expired document as its fallback
    // server.
    xml = text->substr(third + 1);
    const int64_t age = CacheStampNow() - ParseDecimal(stamp);
    return static_cast<double>(age) < maxAge;
}

void WriteNavigationCache(const std::string& appKey, const std::string& token, const std::string& xml) {
    // The result is ignored because a failed write costs only another request next time.
    WriteCacheFile("navcache", appKey + "\n" + NavigationCacheKey(appKey, token) + "\n" +
                                   std::to_string(CacheStampNow()) + "\n" + xml);
}

std::string PercentEncode(std::string_view text) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        // The unsigned value keeps bytes from 0x80 up from becoming negative indexes into the
        // digits. For '+', 0x2B, the high half 2 and the low half 11 give "%2B".
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
            std::string_view("-_.!~*'()").find(c) != std::string_view::npos) {
            encoded.push_back(c);
        } else {
            encoded.push_back('%');
            encoded.push_back(kDigits[byte >> 4]);
            encoded.push_back(kDigits[byte & 0x0F]);
        }
    }
    return encoded;
}

std::string BuildNavigationRequest(const std::string& host, const std::string& path,
                                   const std::string& appKey, const std::string& token) {
    // The length header must count this encoded form, not the raw token. Encoding also keeps a '&'
    // or '=' in the token from being read as a field boundary.
    const std::string body = "token=" + PercentEncode(token) + "&v=" + kNavigationVersion;
    return "POST " + path + " HTTP/1.1\r\n" + "Host: " + host + "\r\n" + "Connection: close\r\n" +
           "Accept: text/html, text/xml, */*;\r\n" + "User-Agent: Vexaro\r\n" +
           "Content-Length: " + std::to_string(body.size()) + "\r\n" +
           "Content-type: application/x-www-form-urlencoded\r\n" + "appId: " + appKey + "\r\n\r\n" + body;
}

// In address-info mode the address argument is ignored and the host name is connected to directly.
// Otherwise there is one connect attempt, or a second one after a fresh lookup when the address
// came from the host file. Only a failed connect is retried; once connected, the result of
// Exchange is final.
int PostNavigationRequest(const std::string& host, const std::string& address, int port,
                          const std::string& request, std::string& answer, bool addressFromFile,
                          bool addressInfoMode, double socketTimeout) {
    ConnectFailure failure = ConnectFailure::None;
    std::string error;
    if (addressInfoMode) {
        const int fd = ConnectFirstAddress(host, port, socketTimeout, failure, error);
        if (fd < 0)
            return failure == ConnectFailure::Resolve ? codes::kNameNotResolved : codes::kNetworkUnavailable;
        const int result = Exchange(fd, request, answer);
        ::close(fd);
        return result;
    }
    std::string target = address;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ConnectIpv4(target, port, socketTimeout, failure, error);
        if (fd >= 0) {
            const int result = Exchange(fd, request, answer);
            ::close(fd);
            return result;
        }
        if (attempt == 0 && addressFromFile) {
            // The address from the file may be outdated, so the name is resolved anew for the
            // second pass. The caller's address is not changed.
            target = ResolveIpv4(host);
            if (target.empty()) return codes::kNameNotResolved;
            continue;
        }
        return codes::kNavigationConnectFailed;
    }
    return codes::kNavigationConnectFailed;
}

// Text that does not start as HTTP leaves status 0 and an empty body. An empty body later makes
// ParseServerInfo report that no server was named.
NavigationAnswer ParseNavigationAnswer(const std::string& text) {
    NavigationAnswer answer;
    if (text.rfind("HTTP/", 0) != 0) return answer;
    const size_t space = text.find(' ');
    // For a status line ending in "200 OK", the 8 characters taken are "200 OK" and the line
    // break, so ParseDecimal has to stop at the space.
    if (space != std::string::npos) answer.status = static_cast<int>(ParseDecimal(text.substr(space + 1, 8)));
    if (answer.status == 200) {
        const size_t headEnd = text.find("\r\n\r\n");
        if (text.find("Transfer-Encoding: chunked") != std::string::npos && headEnd != std::string::npos) {
            std::string joined;
            size_t position = headEnd + 4;
            // Each round reads a hexadecimal size line, then that many bytes and their line break.
            // With "5" at position 100, the data starts at 103 and the next size line at 103 + 5 +
            // 2 = 110.
            while (position < text.size()) {
                const size_t lineEnd = text.find("\r\n", position);
                if (lineEnd == std::string::npos) break;
                size_t size = 0;
                bool digits = false;
                for (size_t i = position; i < lineEnd; ++i) {
                    const char c = text[i];
                    int value = -1;
                    if (c >= '0' && c <= '9') value = c - '0';
                    if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
                    if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
                    // The first character that is no hexadecimal digit ends the number, which
                    // skips a chunk extension. "1a" becomes 1 * 16 + 10 = 26.
                    if (value < 0) break;
                    digits = true;
                    // Stops the multiplication long before size could overflow on an endless row
                    // of digits.
                    if (size > kMaxAnswer) break;
                    size = size * 16 + static_cast<size_t>(value);
                }
                if (!digits || size == 0) break;
                const size_t dataStart = lineEnd + 2;
                // The length is cut to what arrived. Exchange stops reading at the closing tag, so
                // the end of the last chunk may be missing.
                joined +=
                    text.substr(dataStart, std::min(size, text.size() - std::min(dataStart, text.size())));
                position = dataStart + size + 2;
            }
            if (!joined.empty()) answer.body = joined;
        } else {
            const size_t open = text.find("<navi>");
            if (open != std::string::npos) {
                const size_t close = text.find("</navi>", open);
                // The 7 is the length of the closing tag, which is kept. Without that tag
                // everything from the opening one on is returned.
                answer.body =
                    close == std::string::npos ? text.substr(open) : text.substr(open, close + 7 - open);
            }
        }
    } else if (answer.status == 401 || answer.status == 403) {
        answer.answerCode = static_cast<int>(ParseDecimal(ExtractTagText(text, "<code>", "</code>")));
    }
    return answer;
}

std::string ExtractTagText(const std::string& text, const std::string& open, const std::string& close) {
    const size_t start = text.find(open);
    if (start == std::string::npos) return {};
    // Searching behind the opening tag ignores an earlier stray closing one. Tags match literally,
    // and the first pair wins.
    const size_t end = text.find(close, start + open.size());
    if (end == std::string::npos) return {};
    const std::string_view value =
        std::string_view(text).substr(start + open.size(), end - start - open.size());
    return TrimCharacters(value, " \t\r\n");
}

int ParseServerInfo(const std::string& xml, std::string& host, int& port) {
    if (xml.empty()) return codes::kNavigationWithoutServer;
    // The upload server is handled first and so takes effect even when the function then fails for
    // want of a messaging server. This also holds for expired cached documents, which
    // FetchNavigation parses too.
    std::string upload = ExtractTagText(xml, "<uploadServer>", "</uploadServer>");
    if (!upload.empty()) {
        std::string uploadHost;
        int uploadPort = ConnectionManager::UploadPort();
        if (SplitHostPort(upload, &uploadHost, uploadPort))
            ConnectionManager::SetUploadServer(uploadHost, uploadPort);
    }
    std::string server = ExtractTagText(xml, "<server>", "</server>");
    std::string serverHost;
    // Working on copies leaves the caller's host and port untouched when SplitHostPort fails.
    int serverPort = port;
    if (server.empty() || !SplitHostPort(server, &serverHost, serverPort))
        return codes::kNavigationWithoutServer;
    host = serverHost;
    port = serverPort;
    return 0;
}

void SetNavigationCallback(NavigationCallback callback) {
    gNavigationCallback.store(callback);
}

void ResetNavigationRetryForTests() {
    gHostFileRetryDone.store(false);
}

bool FetchNavigation(ConnectionManager& manager) {
    const std::string& appKey = manager.AppKey();
    const std::string& token = manager.Token();
    // Filled only from an expired document that still names a usable server.
    std::optional<std::pair<std::string, int>> fallback;
    std::string cached;
    const EngineTimings& timings = manager.Timings();
    const bool fresh = ReadNavigationCache(appKey, token, cached, timings.navigationCacheMaxAge);
    if (!cached.empty()) {
        std::string host;
        int port = 0;
        if (ParseServerInfo(cached, host, port) == 0) {
            // A fresh document ends the call without network traffic and without the navigation
            // callback.
            if (fresh) {
                manager.SetServer(host, port);
                return true;
            }
            fallback = {host, port};
        }
    }
    if (appKey.empty() || token.empty()) return Fail(manager, codes::kTokenIncorrect);
    const std::optional<ParsedUrl> url = ParseUrl(ConnectionManager::NavigationUrl());
    if (!url) return Fail(manager, codes::kTokenIncorrect);
    // A numeric host is already the address to connect to, so it needs neither a lookup nor a host
    // file.
    const bool numeric = IsDottedNumeric(url->host);
    const bool addressInfoMode = manager.AddressInfo();
    const std::string request = BuildNavigationRequest(url->host, url->path, appKey, token);
    // A second pass happens only after a refusal that came through the host file, and the
    // process-wide flag rules out a third.
    while (true) {
        std::string address;
        bool fromFile = false;
        if (!addressInfoMode) {
            if (numeric) {
                address = url->host;
            } else {
                const std::optional<std::string> hostFile = ReadCacheFile(url->host);
                const size_t lineEnd = hostFile ? hostFile->find('\n') : std::string::npos;
                // The first line is the stamp and all the rest is the address, taken untrimmed, so
                // the file must not end in a line break.
                if (lineEnd != std::string::npos &&
                    static_cast<double>(CacheStampNow() - ParseDecimal(hostFile->substr(0, lineEnd))) <=
                        timings.hostCacheMaxAge) {
                    address = hostFile->substr(lineEnd + 1);
                    fromFile = true;
                } else {
                    address = ResolveIpv4(url->host);
                    if (address.empty()) {
                        if (fallback) {
                            manager.SetServer(fallback->first, fallback->second);
                            return true;
                        }
                        return Fail(manager, codes::kNameNotResolved);
                    }
                }
            }
        }
        std::string text;
        const int code = PostNavigationRequest(url->host, address, url->port, request, text, fromFile,
                                               addressInfoMode, timings.navigationSocketTimeout);
        if (code != 0) {
            // A server that did answer is believed: its refusal is reported even when an expired
            // document is at hand.
            if (fallback && IsTransportFailure(code)) {
                manager.SetServer(fallback->first, fallback->second);
                return true;
            }
            return Fail(manager, code);
        }
        const NavigationAnswer answer = ParseNavigationAnswer(text);
        std::string host;
        int port = 0;
        if (ParseServerInfo(answer.body, host, port) == 0) {
            manager.SetServer(host, port);
            // The pointer belongs to a local answer and is valid only during the callback, which
            // must copy what it wants to keep.
            if (NavigationCallback callback = gNavigationCallback.load()) callback(answer.body.c_str());
            // Reached only after ParseServerInfo accepted the document, so an answer without a
            // server never replaces a cached one.
            if (!ConnectionManager::CacheDirectory().empty()) {
                const std::string stamp = std::to_string(CacheStampNow());
                if (!addressInfoMode && !numeric && !address.empty())
                    WriteCacheFile(url->host, stamp + "\n" + address);
                WriteNavigationCache(appKey, token, answer.body);
            }
            return true;
        }
        // Only the crossed pairs count: status 401 with code 403, or 403 with 401. Status 401 with
        // code 401 is reported as kNavigationRefused below.
        const bool refused = (answer.status == 401 && answer.answerCode == 403) ||
                             (answer.status == 403 && answer.answerCode == 401);
        if (!refused)
            return Fail(manager,
                        answer.status == 200 ? codes::kNavigationWithoutServer : codes::kNavigationRefused);
        // The flag is exchanged last, so a refusal that did not involve the host file does not use
        // up the retry. Removing the file makes the next pass resolve the name.
        if (!addressInfoMode && fromFile && !gHostFileRetryDone.exchange(true)) {
            const std::string path = CacheFilePath(url->host);
            if (!path.empty()) std::remove(path.c_str());
            continue;
        }
        return Fail(manager, codes::kTokenIncorrect);
    }
}

}  // namespace Vexaro
