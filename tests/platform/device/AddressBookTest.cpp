/*
 * Covers the path from vCard text to persons and the permission that gates it. device::readVCards
 * is tested directly, then through AddressBook, which finds its file by the device.addressBookFile
 * setting. Access follows device.addressBookAccess: requestAccess answers on a thread other than
 * the main one, at once or after a prompt is answered, and allPeople() stays empty until access is
 * granted.
 */
#include "platform/device/AddressBook.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/base/Files.h"
#include "platform/base/Paths.h"
#include "platform/base/Queue.h"
#include "platform/base/Reset.h"
#include "platform/base/RunLoop.h"
#include "tests/support/SettingsOverride.h"
#include "tests/support/WaitLimits.h"

using device::AddressBook;
using device::AddressBookAccess;
using device::AddressBookPerson;
using kqx::testing::SettingsOverride;

namespace {

using Names = std::vector<std::pair<std::string, std::string>>;  // last, first
using Numbers = std::vector<std::vector<std::string>>;

// Reducing persons to name pairs lets one comparison check names, count and order together.
Names cardNames(const std::vector<AddressBookPerson>& people) {
    Names names;
    for (const auto& person : people) names.emplace_back(person.lastName, person.firstName);
    return names;
}

Numbers cardNumbers(const std::vector<AddressBookPerson>& people) {
    Numbers numbers;
    for (const auto& person : people) numbers.push_back(person.phoneNumbers);
    return numbers;
}

// The path is fixed, so a later call replaces the earlier cards. EXPECT is used because ASSERT
// cannot appear in a function that returns a value.
std::string writeCardFile(const std::string& text) {
    const std::string path = base::files::join(base::paths::home(), "cards.vcf");
    EXPECT_TRUE(base::files::writeAtomically(path, text));
    return path;
}

TEST(AddressBookTest, CardsOfBothVersionsReadInFileOrder) {
    struct Case {
        const char* what;
        std::string text;
        Names names;
        Numbers numbers;
    };
    // In the second case the "=" ending the line joins it to the next, so the last name 欧阳小 is put
    // together from both. In the third, "\;" stays inside the last name instead of splitting it,
    // the fold (line break plus one space) vanishes to give 13800138000, and the "tel:" prefix of
    // a URI value is dropped. A semicolon within a number is kept.
    const Case cases[] = {
        {"3.0, several numbers in order, a given name alone",
         "BEGIN:VCARD\nVERSION:3.0\nN:张;三;;;\nFN:张三\nTEL;TYPE=CELL:+86 138 0013 8000\n"
         "TEL;TYPE=HOME:010-1234-5678\nEND:VCARD\nBEGIN:VCARD\nVERSION:3.0\nN:;Alice;;;\n"
         "TEL;TYPE=cell,voice:15900001111\nEND:VCARD\n",
         {{"张", "三"}, {"", "Alice"}},
         {{"+86 138 0013 8000", "010-1234-5678"}, {"15900001111"}}},
        {"2.1, quoted-printable UTF-8 name over a soft line break, CRLF",
         "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=E6=AC=A7=E9=98=B3=\r\n"
         "=E5=B0=8F;=E6=98=8E\r\nTEL;CELL;PREF:138-0013-8009\r\nEND:VCARD\r\n",
         {{"欧阳小", "明"}},
         {{"138-0013-8009"}}},
        {"3.0 escapes and a folded number line; a number with a pause; no name",
         "BEGIN:VCARD\nVERSION:3.0\nN:O\\;Brien;Pat\\, Jr;;;\nTEL:138\n 00138000\nEND:VCARD\n"
         "BEGIN:VCARD\nVERSION:3.0\nTEL:138;0013 8001\nTEL;VALUE=uri:tel:13800138002\nEND:VCARD\n",
         {{"O;Brien", "Pat, Jr"}, {"", ""}},
         {{"13800138000"}, {"138;0013 8001", "13800138002"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto people = device::readVCards(c.text);
        // Stops here on failure, as the optional is dereferenced next.
        ASSERT_TRUE(people);
        EXPECT_EQ(cardNames(*people), c.names);
        EXPECT_EQ(cardNumbers(*people), c.numbers);
    }
}

// Parsing is all or nothing: in the "trailing words" text a complete card comes first, yet the
// stray line after it rejects the whole file.
TEST(AddressBookTest, AFileThatDoesNotParseGivesNoPersons) {
    const char* bad[] = {
        "",
        "garbage here\nno card\n",
        "BEGIN:VCARD\nVERSION:3.0\nN:Cut;Off\nTEL:13800138000\n",  // the end never came
        "BEGIN:VCARD\nVERSION:3.0\nN:a;b\nEND:VCARD\ntrailing words\n",
        "BEGIN:VCALENDAR\nVERSION:1.0\nEND:VCALENDAR\n",
        "\x01\x02\xff\xfe BEGIN:\n\n:END\n",
        // Frames and names the parsing library would read past its memory on.
        "BEGIN:\003CARD\nN:a;b\nEND:VCARD\n",
        "BEGIN:VCARD\nVERSION:2.1\r.\nN:a;b\nEND:VCARD\n",
        "BEGIN:VCARD\n.03N:a;b\nEND:VCARD\n",
        "BEGIN:VCARD\nTEL;TYPE=C;:13800138000\nEND:VCARD\n",
        "BEGIN:VCARD\nBEGIN:VCARD\nN:a;b\nEND:VCARD\nEND:VCARD\n",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // The parser reports failure as an empty optional, while AddressBook turns the same text
        // into an empty list.
        EXPECT_FALSE(device::readVCards(text));
        SettingsOverride file(nlohmann::json{{"device.addressBookFile", writeCardFile(text)}});
        EXPECT_TRUE(AddressBook::create()->allPeople().empty());
    }
    // A file that is not there looks to the caller just like one that does not parse.
    SettingsOverride missing(R"({"device.addressBookFile": "/nowhere/cards.vcf"})");
    EXPECT_TRUE(AddressBook::create()->allPeople().empty());
}

TEST(AddressBookTest, TheFileComesFromASettingOrTheDemoCards) {
    EXPECT_TRUE(AddressBook::create()->path().ends_with("sandbox/data/contacts.vcf"));
    SettingsOverride relative(R"({"device.addressBookFile": "Cards/mine.vcf"})");
    // A relative setting is resolved against the home folder.
    EXPECT_EQ(AddressBook::create()->path(), base::paths::home() + "/Cards/mine.vcf");
}

// The completion comes on a thread of its own while the main loop keeps running; the persons
// follow the answer.
TEST(AddressBookTest, AccessAnsweredOnAnotherThreadGatesThePersons) {
    const std::string cards = "BEGIN:VCARD\nVERSION:3.0\nN:张;三\nTEL:13800138000\nEND:VCARD\n";
    struct Case {
        const char* setting;
        std::optional<bool> promptAnswer;  // for "undetermined"
        bool granted;
    };
    // An unknown word such as "what" counts as denied. The prompt comes up for "undetermined",
    // where promptAnswer is the person's reply.
    const Case cases[] = {
        {"granted", std::nullopt, true}, {"denied", std::nullopt, false}, {"what", std::nullopt, false},
        {"undetermined", true, true},    {"undetermined", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setting) + (c.promptAnswer ? (*c.promptAnswer ? " yes" : " no") : ""));
        // Clears the answer left by the previous case, so that this one begins from its own
        // setting.
        base::resetForTests();
        SettingsOverride settings(nlohmann::json{{"device.addressBookAccess", c.setting},
                                                 {"device.addressBookFile", writeCardFile(cards)}});
        auto book = AddressBook::create();
        // Atomics, because the completion writes them from another thread. onMain starts as true
        // so that the later EXPECT_FALSE can pass only if the completion stored its own finding.
        std::atomic<bool> done = false;
        std::atomic<bool> granted = false;
        std::atomic<bool> onMain = true;
        book->requestAccess([&](bool answer) {
            onMain = base::mainQueue().isCurrent();
            granted = answer;
            // Set last: once the main thread sees done, the two values stored before it are
            // visible as well.
            done = true;
        });
        if (c.promptAnswer) {
            bool mainRan = false;
            // A block that gets through the main queue shows the loop still turning while the
            // prompt waits.
            base::mainQueue().async([&] { mainRan = true; });
            ASSERT_TRUE(
                base::RunLoop::main().runUntil([&] { return mainRan; }, kqx::testing::kCrossThreadLimit));
            EXPECT_FALSE(done);
            EXPECT_TRUE(AddressBook::isAccessPromptShowing());
            EXPECT_TRUE(book->allPeople().empty());  // nothing read before the answer
            ASSERT_TRUE(AddressBook::answerAccessRequest(*c.promptAnswer));
        }
        // The completion refers to locals of this loop body, so its end is awaited before they go
        // away.
        ASSERT_TRUE(
            base::RunLoop::main().runUntil([&] { return done.load(); }, kqx::testing::kCrossThreadLimit));
        EXPECT_FALSE(onMain);
        EXPECT_EQ(granted, c.granted);
        EXPECT_FALSE(AddressBook::isAccessPromptShowing());
        // The card file holds one person, who appears only with access.
        EXPECT_EQ(book->allPeople().size(), c.granted ? 1u : 0u);
    }
    EXPECT_FALSE(AddressBook::answerAccessRequest(true));  // no prompt up
}

}  // namespace
