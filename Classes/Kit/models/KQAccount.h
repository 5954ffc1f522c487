#pragma once

// models/: the records the subsystems share, the account and the app-wide state around it, and
// the small interfaces (KQShows*, KQTakes*) through which a screen reaches one it makes by name.

#include <boost/describe/class.hpp>

#include <cstdint>
#include <optional>
#include <string>

// The signed-in account, filled from the login answer by property name and kept on disk by
// KQAccountTool; its presence on disk is what being signed in means. Field names are the
// answer's keys and the archive's keys. Texts whose absence callers tell apart from empty
// are optional; UserId, UserType and passwd are always set on a saved account.
struct KQAccount {
    std::optional<std::string> HeadPortraitPath;
    int64_t AttentionNum = 0;
    int64_t DynamicNum = 0;
    int64_t Experience = 0;
    int64_t FansNum = 0;
    std::optional<std::string> LevelId;
    std::optional<std::string> LevelName;
    std::optional<std::string> LoginName;
    std::optional<std::string> Signature;
    // The messaging service's token.
    std::optional<std::string> Token;
    // Also the name of the per-user preferences suite.
    std::string UserId;
    // "0" person (job seeker); anything else company.
    std::string UserType;
    int64_t Wealth = 0;
    // The password in request form (Des::encryp of the typed password), sent as it is. Set
    // by whoever saves the account, after mapping the answer. Never log it.
    std::string passwd;
    std::optional<std::string> Phone;
    std::optional<std::string> Email;
    std::optional<std::string> EmailState;
    std::optional<std::string> IsAccept;
    std::optional<std::string> IsAuthenticate;
    std::optional<std::string> CompanyName;
    std::optional<std::string> proportion;
    std::optional<std::string> showInfo;
    bool visitor = false;

    // Set on the two visitor accounts; one of the two visitor user ids counts as well.
    [[nodiscard]] bool isVisitor() const;
    void setVisitor(bool value) { visitor = value; }
    // Whether typed is the account's password, checked on the device before account changes:
    // its request form equals the stored one exactly.
    [[nodiscard]] bool acceptsPassword(const std::string& typed) const;

    // New records with only UserId and passwd set (settings "visitor.personUserId",
    // "visitor.companyUserId", "visitor.password"); the login answer fills the rest.
    [[nodiscard]] static KQAccount personalVisitorAccount();
    [[nodiscard]] static KQAccount corporationVisitorAccount();
};

BOOST_DESCRIBE_STRUCT(KQAccount, (),
                      (HeadPortraitPath, AttentionNum, DynamicNum, Experience, FansNum, LevelId, LevelName,
                       LoginName, Signature, Token, UserId, UserType, Wealth, passwd, Phone, Email,
                       EmailState, IsAccept, IsAuthenticate, CompanyName, proportion, showInfo, visitor))
