/*
 * Decides what counts as a visitor account and builds the two visitor records from settings, with
 * built-in defaults.
 */
#include "Classes/Kit/models/KQAccount.h"

#include "Classes/Kit/request/NSString+Des.h"
#include "platform/base/Settings.h"

namespace {

std::string personalVisitorUserId() {
    return base::Settings::string("visitor.personUserId", "69135588");
}
std::string corporationVisitorUserId() {
    return base::Settings::string("visitor.companyUserId", "91437669");
}

// Leaves the `visitor` flag false, so isVisitor recognises these records by their user id.
KQAccount visitorAccount(std::string userId) {
    KQAccount account;
    account.UserId = std::move(userId);
    account.passwd = Des::encryp(base::Settings::string("visitor.password", "908172k"));
    return account;
}

}  // namespace

bool KQAccount::isVisitor() const {
    return visitor || UserId == personalVisitorUserId() || UserId == corporationVisitorUserId();
}

KQAccount KQAccount::personalVisitorAccount() {
    return visitorAccount(personalVisitorUserId());
}

KQAccount KQAccount::corporationVisitorAccount() {
    return visitorAccount(corporationVisitorUserId());
}

bool KQAccount::acceptsPassword(const std::string& typed) const {
    // Compares request forms without decoding the stored one, which relies on encryp giving equal
    // output for equal input.
    return Des::encryp(typed) == passwd;
}
