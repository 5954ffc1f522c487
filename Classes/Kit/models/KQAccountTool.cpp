/*
 * Keeps the signed-in account in one archive file and moves the push alias along with it. Every
 * read decodes the file again, so callers get their own copy and a change lasts only once
 * saveAccount writes it.
 */
#include "Classes/Kit/models/KQAccountTool.h"

#include "Classes/Kit/models/KQAccount.h"
#include "platform/base/Files.h"
#include "platform/base/KeyedArchive.h"
#include "platform/base/Paths.h"
#include "platform/kits/Push.h"

std::string KQAccountTool::accountPath() {
    return base::files::join(base::paths::documents(), "account.archive");
}

void KQAccountTool::saveAccount(const KQAccount& account) {
    (void)base::archive::archiveRootObject(account, accountPath());
    kits::Push::shared().setAlias(account.UserId);
}

std::shared_ptr<KQAccount> KQAccountTool::updateAccountIfStillStored(
    const KQAccount* sentFor, const std::function<void(KQAccount&)>& change) {
    if (!sentFor) return nullptr;
    auto stored = account();
    // Guards against an answer arriving after a sign-out or account switch. The password counts
    // too: if one answer changes passwd, a second one sent for the old record gets nullptr.
    if (!stored || stored->UserId != sentFor->UserId || stored->UserType != sentFor->UserType ||
        stored->passwd != sentFor->passwd)
        return nullptr;
    // Applied to the fresh copy, not to sentFor, so fields saved since the request went out are
    // kept.
    if (change) change(*stored);
    saveAccount(*stored);
    return stored;
}

std::shared_ptr<KQAccount> KQAccountTool::account() {
    auto stored = base::archive::unarchiveObjectWithFile<KQAccount>(accountPath());
    if (!stored) return nullptr;
    return std::make_shared<KQAccount>(std::move(*stored));
}

void KQAccountTool::removeAccount() {
    const std::string path = accountPath();
    if (base::files::exists(path)) (void)base::files::remove(path);
    kits::Push::shared().setAlias("");
}

bool KQAccountTool::isVisitor(const KQAccount* account) {
    // No account counts as a visitor, so signed-out users take the visitor path.
    return !account || account->isVisitor();
}

bool KQAccountTool::isVisitor() {
    return isVisitor(account().get());
}
