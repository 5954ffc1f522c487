/*
 * Turns a manager's settings and a URL into a transfer for the shared engine, and brings the
 * outcome back to the caller's blocks on the main queue. POST and POSTMultipart first run the
 * process-wide hook, GET does not; start then copies the settings into the request, so later
 * changes miss it. The manager keeps only weak references to its transfers, whose completions own
 * it, so no ownership cycle forms and cancel can still find what is running.
 */
#include "platform/net/HttpClient.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string_view>

#include "platform/base/Queue.h"
#include "platform/net/HttpEngine.h"
#include "platform/net/HttpTransfer.h"

namespace net {
namespace {

constexpr double kDefaultTimeout = 60;

std::mutex gHookMutex;
std::function<void(RequestManager&)>& prePostHook() {
    // Never deleted, so a request started while static objects are being destroyed still finds it.
    static auto* hook = new std::function<void(RequestManager&)>;
    return *hook;
}

void deliver(HttpResult result, const RequestManager::Success& success,
             const RequestManager::Failure& failure) {
    // A 204 goes to success; a 304 or 404 goes to failure with its status and body. An empty block
    // is skipped, and a 2xx never falls through to failure.
    if (result.answered && result.statusCode >= 200 && result.statusCode <= 299) {
        if (success)
            success(HttpResponse{result.statusCode, std::move(result.body), std::move(result.headers),
                                 std::move(result.serverAddress)});
        return;
    }
    if (!failure) return;
    HttpError error;
    if (result.answered) {
        error.statusCode = result.statusCode;
        error.message = "The server answered with HTTP status " + std::to_string(result.statusCode) + ".";
        error.body = std::move(result.body);
        error.serverAddress = std::move(result.serverAddress);
    } else {
        // statusCode stays 0, which is how callers tell a transport failure from an HTTP error.
        error.message = std::move(result.error);
    }
    failure(std::move(error));
}

}  // namespace

std::shared_ptr<RequestManager> RequestManager::manager() {
    return std::make_shared<RequestManager>(Passkey{});
}

// Keeps at most one entry per name: setting "Accept" and then "accept" leaves one field, spelled
// "Accept", with the second value.
void RequestManager::setValue(const std::optional<std::string>& value, const std::string& headerField) {
    auto it = std::find_if(headers_.begin(), headers_.end(),
                           [&](const auto& field) { return sameHeaderField(field.first, headerField); });
    if (!value) {
        if (it != headers_.end()) headers_.erase(it);
    } else if (it != headers_.end()) {
        it->second = *value;
    } else {
        headers_.emplace_back(headerField, *value);
    }
}

std::optional<std::string> RequestManager::valueForHTTPHeaderField(const std::string& field) const {
    for (const auto& [name, value] : headers_)
        if (sameHeaderField(name, field)) return value;
    return std::nullopt;
}

const RequestManager::Headers& RequestManager::headerFields() const {
    return headers_;
}

void RequestManager::setTimeoutInterval(double seconds) {
    // Zero, negative, infinite and NaN values become 60, while 0.5 is kept.
    timeout_ = std::isfinite(seconds) && seconds > 0 ? seconds : kDefaultTimeout;
}

double RequestManager::timeoutInterval() const {
    return timeout_;
}

void RequestManager::setMaximumBodySize(size_t bytes, LongerBody longer) {
    maxBodyBytes_ = bytes;
    longerBody_ = longer;
}

size_t RequestManager::maximumBodySize() const {
    return maxBodyBytes_;
}

void RequestManager::setPrePostHook(std::function<void(RequestManager&)> hook) {
    std::lock_guard lock(gHookMutex);
    prePostHook() = std::move(hook);
}

// Leaves hookError empty on success; start takes a non-empty text as the reason not to send.
void RequestManager::runPrePostHook(std::string& hookError) {
    std::function<void(RequestManager&)> hook;
    {
        std::lock_guard lock(gHookMutex);
        // Copied so that the hook runs without the lock: one that calls setPrePostHook would
        // otherwise deadlock.
        hook = prePostHook();
    }
    if (!hook) return;
    try {
        hook(*this);
    } catch (const std::exception& e) {
        hookError = std::string("The pre-send step failed (") + e.what() + "); the request was not sent.";
    } catch (...) {
        hookError = "The pre-send step failed; the request was not sent.";
    }
}

void RequestManager::POST(const std::string& url, Success success, Failure failure) {
    std::string hookError;
    // Must come before start, which copies the header fields, or the hook's changes would not be
    // sent.
    runPrePostHook(hookError);
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    start(std::move(request), std::move(success), std::move(failure), std::move(hookError));
}

void RequestManager::POSTMultipart(const std::string& url, std::vector<FilePart> parts, Success success,
                                   Failure failure) {
    std::string hookError;
    runPrePostHook(hookError);
    HttpRequest request;
    request.method = "POST";
    request.url = url;
    request.multipart = true;
    request.parts = std::move(parts);
    start(std::move(request), std::move(success), std::move(failure), std::move(hookError));
}

void RequestManager::GET(const std::string& url, Success success, Failure failure) {
    HttpRequest request;
    request.method = "GET";
    request.url = url;
    start(std::move(request), std::move(success), std::move(failure));
}

void RequestManager::start(HttpRequest request, Success success, Failure failure, std::string refusal) {
    request.headers = headers_;
    request.timeoutSeconds = timeout_;
    request.maxBodyBytes = maxBodyBytes_;
    request.cutsLongerBody = longerBody_ == LongerBody::kIsCut;
    request.publicAddressesOnly = publicAddressesOnly_;
    request.straightToHost = straightToHost_;
    HttpEngine& engine = HttpEngine::shared();
    // Read at the start and compared at delivery: if a reset moves it from 3 to 4 in between, the
    // result is dropped and neither block is called.
    const uint64_t generation = engine.generation();
    // The completion holds the manager, which keeps it alive until the answer has been
    // delivered on the main queue.
    auto completion = [self = shared_from_this(), success = std::move(success), failure = std::move(failure),
                       generation](HttpResult result) mutable {
        base::mainQueue().async([self = std::move(self), success = std::move(success),
                                 failure = std::move(failure), generation,
                                 result = std::move(result)]() mutable {
            if (generation != HttpEngine::shared().generation()) return;
            deliver(std::move(result), success, failure);
        });
    };
    auto transfer = std::make_shared<HttpTransfer>(std::move(request), std::move(completion));
    // A refused request never reaches the engine, yet its failure still arrives through the main
    // queue, not inside the POST call.
    if (!refusal.empty()) {
        HttpResult result;
        result.error = std::move(refusal);
        transfer->finish(std::move(result));
        return;
    }
    {
        std::lock_guard lock(transfersMutex_);
        // Drops entries of ended transfers, so a reused manager's list does not keep growing.
        std::erase_if(transfers_, [](const auto& weak) { return weak.expired(); });
        transfers_.push_back(transfer);
    }
    // Comes after the listing, so cancel can find the transfer; if cancelled in between, the
    // engine sees it is finished and skips it.
    engine.start(std::move(transfer));
}

void RequestManager::cancel() {
    std::vector<std::weak_ptr<HttpTransfer>> transfers;
    {
        std::lock_guard lock(transfersMutex_);
        // Taken out under the lock and finished outside it; a second cancel finds nothing left to
        // do.
        transfers.swap(transfers_);
    }
    for (const auto& weak : transfers) {
        auto transfer = weak.lock();
        if (!transfer) continue;
        HttpResult cancelled;
        cancelled.error = "The request was cancelled.";
        // The engine is told only if this call ended the transfer, not when an answer came first.
        if (transfer->finish(std::move(cancelled))) HttpEngine::shared().cancel(transfer);
    }
}

}  // namespace net
