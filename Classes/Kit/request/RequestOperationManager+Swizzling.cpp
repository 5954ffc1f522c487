/*
 * Gives a POST a fresh id just before it leaves: the installed callback calls hook, which takes
 * the user id from the manager's header or else the stored account, joins it to a new nonce and
 * writes the enciphered result back into the same header.
 */
#include "Classes/Kit/request/RequestOperationManager+Swizzling.h"

#include <cstdio>
#include <exception>
#include <string>

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "platform/base/Crypto.h"
#include "platform/net/HttpClient.h"

namespace Swizzling {
namespace {

constexpr char kUserIdField[] = "userId";

// A UUID's 36 characters less its four hyphens leave the 32 digits that the 8 and 24 split in hook
// counts on.
std::string hexNonce() {
    std::string hex;
    hex.reserve(32);
    for (char c : base::crypto::uuidString()) {
        if (c != '-') hex.push_back(c);
    }
    return hex;
}

}  // namespace

void hook(net::RequestManager& manager) {
    std::string userId;
    const auto current = manager.valueForHTTPHeaderField(kUserIdField);
    // An empty header counts as none, so the stored account is asked next.
    if (current && !current->empty()) {
        userId = Des::decryp(*current);
    } else if (auto account = KQAccountTool::account()) {
        userId = account->UserId;
    }
    const std::string nonce = hexNonce();
    const std::string requestId =
        userId.empty() ? nonce.substr(0, 8) + "|" + nonce.substr(8) : userId + "|" + nonce;
    manager.setValue(Des::encryp(requestId), kUserIdField);
}

}  // namespace Swizzling

void installRequestHook() {
    net::RequestManager::setPrePostHook([](net::RequestManager& manager) {
        // The hook runs inside the client's POST; nothing may escape from it.
        try {
            // hook writes the header last, so an exception before that leaves the old value
            // standing.
            Swizzling::hook(manager);
        } catch (const std::exception&) {
            std::fprintf(stderr, "request id rewriting failed; request sent without a fresh id\n");
        }
    });
}
