/*
 * Checks how an account decides that it is a visitor and how its fields are filled. Two factories
 * build visitor accounts from settings, and isVisitor() answers from the stored flag or from a
 * match of UserId with either configured id. The last test fills an account from JSON by key name.
 * The settings override lives for one test, so the other tests see the default ids.
 */
#include "Classes/Kit/models/KQAccount.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/base/RecordMapper.h"
#include "tests/support/BackendTestServer.h"

namespace {

TEST(KQAccountTest, VisitorByFlagOrByOneOfTheTwoVisitorIds) {
    struct Case {
        const char* userId;
        bool flag;
        bool visitor;
    };
    // The last id is the first visitor id with a 0 appended: a match needs the whole text, not a
    // prefix.
    const Case cases[] = {
        {"69135588", false, true}, {"91437669", false, true}, {"123456", true, true},
        {"123456", false, false},  {"", false, false},        {"691355880", false, false},
    };
    for (const auto& [userId, flag, visitor] : cases) {
        KQAccount account;
        account.UserId = userId;
        account.setVisitor(flag);
        EXPECT_EQ(account.isVisitor(), visitor) << userId << " " << flag;
    }
}

TEST(KQAccountTest, VisitorAccountsHoldOnlyTheIdAndTheRequestFormOfThePassword) {
    const KQAccount person = KQAccount::personalVisitorAccount();
    const KQAccount company = KQAccount::corporationVisitorAccount();
    EXPECT_EQ(person.UserId, "69135588");
    EXPECT_EQ(company.UserId, "91437669");
    for (const KQAccount* account : {&person, &company}) {
        EXPECT_EQ(account->passwd, "1LacsLAaYuw=");
        EXPECT_EQ(account->UserType, "");
        EXPECT_FALSE(account->Token.has_value());
        // The flag stays false; isVisitor() is true here through the id alone.
        EXPECT_FALSE(account->visitor);
        EXPECT_TRUE(account->isVisitor());
    }
}

TEST(KQAccountTest, VisitorCredentialsAreSettings) {
    kqx::testing::SettingsOverride settings(nlohmann::json{
        {"visitor.personUserId", "111"}, {"visitor.companyUserId", "222"}, {"visitor.password", "1"}});
    EXPECT_EQ(KQAccount::personalVisitorAccount().UserId, "111");
    EXPECT_EQ(KQAccount::corporationVisitorAccount().UserId, "222");
    EXPECT_EQ(KQAccount::personalVisitorAccount().passwd, "Auk0SuASOO4=");
    // The default id no longer counts once settings name others, so isVisitor() compares with the
    // current settings.
    KQAccount old;
    old.UserId = "69135588";
    EXPECT_FALSE(old.isVisitor());
}

TEST(KQAccountTest, FilledFromALoginAnswerByKeyName) {
    const auto answer = nlohmann::json::parse(R"({
        "UserId": 10086, "UserType": "0", "LoginName": "小明", "AttentionNum": "12", "FansNum": 3,
        "Wealth": 250, "Phone": null, "Token": "tok", "passwd": "from the answer", "Unknown": 1})");
    // Types are converted both ways: the number 10086 becomes text, and the text "12" becomes a
    // number.
    KQAccount account = base::recordFromJson<KQAccount>(answer);
    EXPECT_EQ(account.UserId, "10086");
    EXPECT_EQ(account.LoginName, "小明");
    EXPECT_EQ(account.AttentionNum, 12);
    EXPECT_EQ(account.FansNum, 3);
    EXPECT_EQ(account.Wealth, 250);
    EXPECT_EQ(account.Phone, "");  // null reads as empty text
    EXPECT_FALSE(account.Email.has_value());
    EXPECT_FALSE(account.isVisitor());
}

}  // namespace
