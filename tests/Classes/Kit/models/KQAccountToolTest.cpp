/*
 * Checks the store that keeps the signed-in account in one file. Saving writes the file and sets
 * the push alias, each read goes back to the file, and removing deletes the file and clears the
 * alias. A conditional update writes a change only if the stored account still matches the one a
 * request was sent for. The tests share that file and the push singleton, so each saves, removes
 * or overwrites before it reads.
 */
#include "Classes/Kit/models/KQAccountTool.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <fstream>
#include <thread>

#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/request/NSString+Des.h"
#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/base/Reset.h"
#include "platform/kits/Push.h"

namespace {

// Email is set to empty text while Phone is left unset, so a round trip can tell the two apart.
// The ampersand and the line break must also come back unchanged from the file.
KQAccount signedInAccount() {
    KQAccount account;
    account.UserId = "10086";
    account.UserType = "1";
    account.passwd = Des::encryp("abc123");
    account.LoginName = "Jade & Co";
    account.Email = "";
    account.Token = "messaging-token";
    account.AttentionNum = 4;
    account.Wealth = 1200;
    account.showInfo = "line one\nline two";
    return account;
}

TEST(KQAccountToolTest, SavedAccountSurvivesARestartWithAbsentFieldsStillAbsent) {
    KQAccountTool::saveAccount(signedInAccount());

    // Without this reset the read below could be answered from memory and would prove nothing
    // about the file.
    base::resetForTests();  // a restart: nothing kept in memory
    auto account = KQAccountTool::account();

    ASSERT_NE(account, nullptr);
    EXPECT_EQ(account->UserId, "10086");
    EXPECT_EQ(account->UserType, "1");
    EXPECT_EQ(account->passwd, Des::encryp("abc123"));
    EXPECT_EQ(account->LoginName, "Jade & Co");
    EXPECT_EQ(account->Token, "messaging-token");
    EXPECT_EQ(account->AttentionNum, 4);
    EXPECT_EQ(account->Wealth, 1200);
    EXPECT_EQ(account->showInfo, "line one\nline two");
    EXPECT_FALSE(account->Phone.has_value());  // absent, not empty
    EXPECT_EQ(account->Email, "");             // empty, not absent
    EXPECT_FALSE(account->isVisitor());
}

TEST(KQAccountToolTest, AnswerWritesItsChangeOnlyIntoTheAccountItWasSentFor) {
    const KQAccount sent = signedInAccount();
    // Stored while the request ran: a logo uploaded meanwhile must survive the write-back.
    KQAccount withNewLogo = sent;
    withNewLogo.HeadPortraitPath = "/upload/logo-2.png";
    KQAccount otherUser = sent;
    otherUser.UserId = "20010";
    KQAccount newPassword = sent;
    newPassword.passwd = Des::encryp("changed");
    KQAccount otherRole = sent;
    otherRole.UserType = "0";

    // A write needs the same user id, password and role in the sent and the stored account. Other
    // fields may differ: the row with the new logo still writes, while the row with UserType "0"
    // against "1" does not.
    struct Case {
        const char* name;
        const KQAccount* sentFor;                   // nullptr: sent without an account
        const KQAccount* storedWhenTheAnswerLands;  // nullptr: signed out
        bool writes;
    };
    const Case cases[] = {
        {"still signed in", &sent, &sent, true},
        {"still signed in, a logo stored meanwhile", &sent, &withNewLogo, true},
        {"signed out meanwhile", &sent, nullptr, false},
        {"another user signed in", &sent, &otherUser, false},
        {"password changed meanwhile", &sent, &newPassword, false},
        {"other role", &sent, &otherRole, false},
        {"sent without an account", nullptr, &sent, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous row stored; otherwise the signed-out row would still find an
        // account.
        KQAccountTool::removeAccount();
        if (c.storedWhenTheAnswerLands) KQAccountTool::saveAccount(*c.storedWhenTheAnswerLands);

        // The change is a function applied to the stored account, not a whole record put in its
        // place. That is how the new logo path survives although the sent account never had it.
        auto written = KQAccountTool::updateAccountIfStillStored(
            c.sentFor, [](KQAccount& account) { account.LoginName = "Jade & Co (renamed)"; });
        EXPECT_EQ(written != nullptr, c.writes);

        auto stored = KQAccountTool::account();
        if (!c.storedWhenTheAnswerLands) {
            EXPECT_EQ(stored, nullptr);
            // A refused update must not bring the file back after a sign-out.
            EXPECT_FALSE(base::files::exists(KQAccountTool::accountPath()));
            continue;
        }
        ASSERT_NE(stored, nullptr);
        // Compared with what was stored when the answer landed, not with what was sent: for the
        // other user that means id 20010 stays in place.
        const KQAccount& before = *c.storedWhenTheAnswerLands;
        EXPECT_EQ(stored->UserId, before.UserId);
        EXPECT_EQ(stored->passwd, before.passwd);
        EXPECT_EQ(stored->HeadPortraitPath, before.HeadPortraitPath);
        EXPECT_EQ(stored->LoginName, c.writes ? "Jade & Co (renamed)" : before.LoginName);
        // The returned account is the merged one, so a caller sees the new name together with the
        // logo stored meanwhile.
        if (written) {
            EXPECT_EQ(written->LoginName, stored->LoginName);
            EXPECT_EQ(written->HeadPortraitPath, stored->HeadPortraitPath);
        }
    }
}

TEST(KQAccountToolTest, FileIsOwnerOnlyInDocuments) {
    KQAccountTool::saveAccount(signedInAccount());
    EXPECT_EQ(KQAccountTool::accountPath(), base::paths::documents() + "/account.archive");
    struct stat info {};
    ASSERT_EQ(stat(KQAccountTool::accountPath().c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group and others.
    EXPECT_EQ(info.st_mode & 0777, 0600);
}

TEST(KQAccountToolTest, SavingSetsThePushAliasToTheUserId) {
    KQAccountTool::saveAccount(signedInAccount());
    EXPECT_EQ(kits::Push::shared().alias(), "10086");

    KQAccount visitor = KQAccount::corporationVisitorAccount();
    // The factory leaves the flag false, so it is set here to show below that the field itself is
    // stored, not just derived from the id.
    visitor.setVisitor(true);
    KQAccountTool::saveAccount(visitor);
    EXPECT_EQ(kits::Push::shared().alias(), "91437669");
    ASSERT_NE(KQAccountTool::account(), nullptr);
    EXPECT_TRUE(KQAccountTool::account()->visitor);
}

TEST(KQAccountToolTest, RemovingDeletesTheFileAndClearsTheAliasEvenWithoutAFile) {
    KQAccountTool::saveAccount(signedInAccount());
    KQAccountTool::removeAccount();
    EXPECT_FALSE(base::files::exists(KQAccountTool::accountPath()));
    EXPECT_EQ(KQAccountTool::account(), nullptr);
    EXPECT_EQ(kits::Push::shared().alias(), "");

    // No file exists at this point, so clearing the alias must not depend on having deleted one.
    kits::Push::shared().setAlias("stale");
    KQAccountTool::removeAccount();
    EXPECT_EQ(kits::Push::shared().alias(), "");
}

TEST(KQAccountToolTest, UnreadableFilesReadAsNoAccount) {
    // Empty, not parseable, and well-formed JSON whose UserId holds a text under an integer tag:
    // each gives null rather than an exception or a half-filled account.
    const std::string contents[] = {"", "not an archive", "{\"record\":{\"UserId\":{\"int32\":\"x\"}}}"};
    for (const auto& content : contents) {
        // The temporary stream closes at the end of this statement, so the content is on disk
        // before the read below.
        std::ofstream(KQAccountTool::accountPath(), std::ios::trunc) << content;
        EXPECT_EQ(KQAccountTool::account(), nullptr) << content;
    }
}

TEST(KQAccountToolTest, EveryReadSeesTheFileAsItIsNow) {
    KQAccount account = signedInAccount();
    KQAccountTool::saveAccount(account);
    // An account already handed out is a snapshot: the later save must not add the phone number to
    // it.
    auto first = KQAccountTool::account();
    account.Phone = "13800138000";
    KQAccountTool::saveAccount(account);
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(first->Phone.has_value());
    EXPECT_EQ(KQAccountTool::account()->Phone, "13800138000");
}

TEST(KQAccountToolTest, ReadersOnOtherThreadsNeverSeeAHalfWrittenFile) {
    // The request-id rewriting reads the account on whatever thread starts a POST while the
    // main thread may be saving it again.
    KQAccount account = signedInAccount();
    // The file must exist before the reader starts, or its first reads would count as misses.
    KQAccountTool::saveAccount(account);
    std::atomic<bool> stop{false};
    std::atomic<int> misses{0};
    std::thread reader([&] {
        while (!stop) {
            auto read = KQAccountTool::account();
            // A null result means the file was missing or unreadable at that moment; a wrong id
            // means its content was damaged.
            if (!read || read->UserId != "10086") ++misses;
        }
    });
    for (int i = 0; i < 60; ++i) {
        // The text grows from 0 to 5900 characters, so successive files differ in length and a
        // partly written one would not parse.
        account.Signature = std::string(static_cast<size_t>(i) * 100, 'x');
        KQAccountTool::saveAccount(account);
    }
    // Set before the join, since the reader loops until it sees this and the join would otherwise
    // never return.
    stop = true;
    reader.join();
    EXPECT_EQ(misses, 0);
}

}  // namespace
