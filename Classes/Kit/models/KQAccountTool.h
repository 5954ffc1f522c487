#pragma once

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
    // The write-back of an answer: saves `replacement` only while the stored account is still
    // `readBeforeSending` (same UserId, UserType and passwd), so an answer that lands after a
    // sign-out, a password change or another login writes nothing. Returns whether it saved.
    static bool saveAccountIfStillStored(const KQAccount& readBeforeSending, const KQAccount& replacement);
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
