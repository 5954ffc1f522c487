#pragma once

namespace net {
class RequestManager;
}

// The request-id rewriting: every POST, plain or multipart, leaves with its `userId` header
// replaced by the request form of "<user id>|<32 hex digits>" (or, with no user id,
// "<8 hex>|<24 hex>"), a fresh nonce per call, so that the server never sees the bare user
// id and no two calls carry the same value.
namespace Swizzling {

// Rewrites the manager's `userId` header. Runs on the thread that starts the POST; reads
// the stored account when the manager has no `userId` of its own.
void hook(net::RequestManager& manager);

}  // namespace Swizzling

// Puts the rewriting in front of every POST of the process. Start-up calls it once, before
// the first request; calling it again changes nothing.
void installRequestHook();
