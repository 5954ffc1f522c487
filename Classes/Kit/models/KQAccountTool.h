#pragma once

#include <functional>
#include <memory>
#include <string>

struct KQAccount;

// The only way in and out of the account file, Documents/"account.archive". It also keeps
// the push service's alias equal to the signed-in user id. Callable from any thread (the
// request helper reads it for a call's request id on the thread that starts the call): the file is
// replaced atomically, so a reader sees the old record or the new one, never half of one.
class KQAccountTool {
  public:
    // Archives the account (owner-only), replacing any earlier file, then sets the push
    // alias to its UserId. A failed write is not reported; the alias is set in any case.
    static void saveAccount(const KQAccount& account);
    // The one way an answer writes what the backend took back into the account. It reads the
    // account stored when the answer comes, applies `change` to it and saves it, but only while
    // that is still the account the request was made for: `sentFor`, read before sending, with
    // the same UserId, UserType and passwd. So an answer landing after a sign-out, a password
    // change or another login writes nothing (null `sentFor`, a request made without an
    // account, neither), and whatever was stored while the request ran (a new logo, a
    // refreshed record) stays beside the change. Returns the account as saved, nullptr when
    // nothing was written. Call it on the main thread, where answers land, so that two
    // write-backs never interleave.
    //
    //     auto sentFor = KQAccountTool::account();  // its headers go out with the request
    //     ...                                         // then, on the accepted answer:
    //     KQAccountTool::updateAccountIfStillStored(sentFor.get(), [&](KQAccount& account) {
    //         account.Signature = signature;
    //     });
    //
    // Never save a copy read before sending: it would undo what was stored meanwhile, or bring
    // back an account that was signed out.
    static std::shared_ptr<KQAccount> updateAccountIfStillStored(
        const KQAccount* sentFor, const std::function<void(KQAccount&)>& change);
    // Reads the file on every call; nullptr when there is none or it cannot be read.
    [[nodiscard]] static std::shared_ptr<KQAccount> account();
    // Deletes the file if there is one, then sets the push alias to "" (always).
    static void removeAccount();
    // The one visitor rule of every screen: no stored account, or a visitor's account. Such a
    // user sends no request that needs an account; screens send it to the login screen (a push
    // of no screen, which the navigation controller's gate turns into the login).
    [[nodiscard]] static bool isVisitor(const KQAccount* account);
    [[nodiscard]] static bool isVisitor();

    [[nodiscard]] static std::string accountPath();
};
