#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "im/engine/EngineTimings.h"

// The navigation request that tells the engine where its messaging server is, and the two
// caches beside it: the last answer ("navcache", valid two hours for one app key and token,
// which it keeps only as a digest) and, in IPv4 mode, the navigation host's address (a file
// named after the host, valid one day). Everything runs on the connection thread.
namespace Vexaro {

class ConnectionManager;

struct NavigationAnswer {
    int status = 0;
    // From a 401 or 403 answer's "<code>".
    int answerCode = 0;
    std::string body;
};

using NavigationCallback = void (*)(const char* document);

// True with the manager's server host and port set; false after reporting the failure
// through the manager's connect callback.
[[nodiscard]] bool FetchNavigation(ConnectionManager& manager);

// The cached answer for this app key and token: the XML whenever the cache belongs to them,
// and whether it is still fresh (younger than maxAge seconds).
[[nodiscard]] bool ReadNavigationCache(const std::string& appKey, const std::string& token, std::string& xml,
                                       double maxAge = EngineTimings{}.navigationCacheMaxAge);
void WriteNavigationCache(const std::string& appKey, const std::string& token, const std::string& xml);
// The key line of the cache: the token never reaches the file, only this digest.
[[nodiscard]] std::string NavigationCacheKey(const std::string& appKey, const std::string& token);

// The complete HTTP request for the path, host, app key and token.
[[nodiscard]] std::string BuildNavigationRequest(const std::string& host, const std::string& path,
                                                 const std::string& appKey, const std::string& token);
// Keeps A-Z a-z 0-9 - _ . ! ~ * ' ( ); every other byte becomes %XX.
[[nodiscard]] std::string PercentEncode(std::string_view text);
// 0 with the answer text, or an error code. The socket's send and receive time-outs are
// socketTimeout seconds.
[[nodiscard]] int PostNavigationRequest(const std::string& host, const std::string& address, int port,
                                        const std::string& request, std::string& answer, bool addressFromFile,
                                        bool addressInfoMode,
                                        double socketTimeout = EngineTimings{}.navigationSocketTimeout);
[[nodiscard]] NavigationAnswer ParseNavigationAnswer(const std::string& text);
// 0, or 30008 when the XML names no server or one whose port is not 1 to 65535 (host and
// port are then left alone); also sets the process-wide upload server when the XML names
// a usable one.
[[nodiscard]] int ParseServerInfo(const std::string& xml, std::string& host, int& port);
// The text between the tags, blanks trimmed; empty when either tag is missing.
[[nodiscard]] std::string ExtractTagText(const std::string& text, const std::string& open,
                                         const std::string& close);

// The cache directory, "/", the name; empty without a cache directory.
[[nodiscard]] std::string CacheFilePath(const std::string& name);
[[nodiscard]] std::optional<std::string> ReadCacheFile(const std::string& name);
bool WriteCacheFile(const std::string& name, const std::string& content);

void SetNavigationCallback(NavigationCallback callback);
// Forgets that the host-file retry happened (it happens once per process).
void ResetNavigationRetryForTests();

}  // namespace Vexaro
