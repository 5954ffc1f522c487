/*
 * Settles how a transfer ends and checks a request's text fields. finish and abandon both set
 * finished_ and take the completion out under mutex_, so whichever locks first decides whether it
 * runs. refusalReason uses no transfer state and returns the first problem found.
 */
#include "platform/net/HttpTransfer.h"

#include <string_view>

namespace net {
namespace {

bool isTokenChar(unsigned char c) {
    if (c >= '0' && c <= '9') return true;
    // Setting bit 0x20 folds upper case onto lower: 'A' (0x41) becomes 0x61, while '@' (0x40)
    // becomes 0x60, just below the range.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isToken(std::string_view text) {
    if (text.empty()) return false;
    for (unsigned char c : text)
        if (!isTokenChar(c)) return false;
    return true;
}

bool breaksLine(std::string_view text) {
    // The explicit length 3 keeps NUL in the set; without it the view would end before NUL.
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}  // namespace

HttpTransfer::HttpTransfer(HttpRequest request, Completion completion)
    : request_(std::move(request)), completion_(std::move(completion)) {}

bool HttpTransfer::finish(HttpResult result) {
    Completion completion;
    {
        std::lock_guard lock(mutex_);
        if (finished_) return false;
        finished_ = true;
        completion.swap(completion_);
    }
    // Called after the lock is released, so the completion may call isFinished without
    // deadlocking.
    if (completion) completion(std::move(result));
    return true;
}

void HttpTransfer::abandon() {
    // Declared before the lock, so it is destroyed after unlocking and captured objects'
    // destructors run without the mutex.
    Completion dropped;
    std::lock_guard lock(mutex_);
    finished_ = true;
    dropped.swap(completion_);
}

bool HttpTransfer::isFinished() const {
    std::lock_guard lock(mutex_);
    return finished_;
}

std::string HttpTransfer::refusalReason(const HttpRequest& request) {
    // Names only: a value may be a credential and is never repeated in a message.
    for (const auto& [name, value] : request.headers) {
        if (!isToken(name))
            return "The header field name \"" + name + "\" is not valid; the request was not sent.";
        if (breaksLine(value))
            return "The value of the header field \"" + name +
                   "\" holds a line break or NUL; the request was not sent.";
    }
    for (const auto& part : request.parts) {
        if (breaksLine(part.name) || breaksLine(part.fileName) || breaksLine(part.mimeType))
            return "A multipart part's name, file name or type holds a line break or NUL; the request was "
                   "not sent.";
    }
    return {};
}

}  // namespace net
