/*
 * Tests archives of polymorphic objects, where each object is stored with its class name and read
 * back through a registry of factories. The small classes here write their fields under keys and
 * read them back under the same keys, and they nest through shared pointers. Every test registers
 * the classes first, because reading looks each name up. Reading gives a result that holds either
 * an object or an error text, and the tests check that text as closely as the values. The last
 * tests bound the nesting on both the writing and the reading side.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Files.h"
#include "platform/base/Json.h"
#include "platform/base/KeyedArchive.h"
#include "platform/base/ObjectArchive.h"
#include "platform/base/Paths.h"
#include "tests/platform/base/FilesTesting.h"

using namespace base;
using archive::KeyedArchiver;
using archive::KeyedUnarchiver;
using kqx::testing::archivePath;
using nlohmann::json;

namespace {

// A content kept inside a message, and a second kind of content to tell classes apart.
struct Note : archive::Coding {
    std::optional<std::string> text;
    std::optional<std::string> extra;
    std::string archiveClassName() const override { return "TestNote"; }
    void encodeWithCoder(KeyedArchiver& coder) const override {
        // The key is "content", not the field's name. Letter uses the same key for its nested
        // object; the two do not clash because each object has its own set of fields.
        coder.encodeString(text, "content");
        coder.encodeString(extra, "extra");
    }
    void initWithCoder(KeyedUnarchiver& coder) override {
        text = coder.decodeString("content");
        extra = coder.decodeString("extra");
    }
};

struct Voice : archive::Coding {
    // Raw bytes in a string, which may include NUL and need not be UTF-8. That is why they go
    // through encodeData, which keeps them as Base64 text, and not through encodeString.
    std::optional<std::string> wave;
    int64_t duration = 0;
    std::string archiveClassName() const override { return "TestVoice"; }
    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeData(wave, "wavAudioData");
        coder.encodeInteger(duration, "duration");
    }
    void initWithCoder(KeyedUnarchiver& coder) override {
        wave = coder.decodeData("wavAudioData");
        duration = coder.decodeInteger("duration");
    }
};

// A message: every kind of value, a nested content, a list of contents.
struct Letter : archive::Coding {
    int32_t conversationType = 0;
    std::optional<std::string> targetId;
    int64_t messageId = 0;
    bool isTop = false;
    double latitude = 0;
    float quality = 0;
    json jsonDict;
    std::shared_ptr<archive::Coding> content;
    // Entries may be null. A null keeps its place in the list, so the entries after it keep their
    // index.
    std::vector<std::shared_ptr<archive::Coding>> attachments;
    std::optional<std::string> messageUId;  // never archived

    std::string archiveClassName() const override { return "TestLetter"; }
    void encodeWithCoder(KeyedArchiver& coder) const override {
        coder.encodeInt32(conversationType, "conversationType");
        coder.encodeString(targetId, "targetId");
        coder.encodeInt64(messageId, "messageId");
        coder.encodeBool(isTop, "isTop");
        coder.encodeDouble(latitude, "latitude");
        coder.encodeFloat(quality, "quality");
        coder.encodeJSON(jsonDict, "jsonDict");
        coder.encodeObject(content, "content");
        // A vector of pointers to non-const does not convert to a vector of pointers to const, so
        // the pointers are copied into one. The objects themselves are shared, not copied.
        std::vector<std::shared_ptr<const archive::Coding>> list(attachments.begin(), attachments.end());
        // An empty list leaves no key in the file; reading the missing key gives an empty list
        // again.
        if (!list.empty()) coder.encodeObjects(list, "attachments");
    }
    // Each key and type has to match the one in encodeWithCoder. A key that is not in the archive
    // is no error: it gives zero, nullopt, null or an empty list. A value of the wrong type fails
    // the whole archive.
    void initWithCoder(KeyedUnarchiver& coder) override {
        conversationType = coder.decodeInt32("conversationType");
        targetId = coder.decodeString("targetId");
        messageId = coder.decodeInt64("messageId");
        isTop = coder.decodeBool("isTop");
        latitude = coder.decodeDouble("latitude");
        quality = coder.decodeFloat("quality");
        jsonDict = coder.decodeJSON("jsonDict");
        content = coder.decodeObject("content");
        attachments = coder.decodeObjects("attachments");
    }
};

// Holds itself: archiving it never ends unless the depth is bounded.
struct Loop : archive::Coding {
    std::shared_ptr<Loop> next;
    std::string archiveClassName() const override { return "TestLoop"; }
    // Encoding next calls this method again on the next object, so the recursion ends at a null
    // pointer or at the archiver's depth limit.
    void encodeWithCoder(KeyedArchiver& coder) const override { coder.encodeObject(next, "next"); }
    void initWithCoder(KeyedUnarchiver& coder) override { next = coder.decodeObjectOfClass<Loop>("next"); }
};

// Reads its content only when it is a note.
struct NoteHolder : archive::Coding {
    std::shared_ptr<Note> note;
    std::string archiveClassName() const override { return "TestNoteHolder"; }
    // Writes nothing, as the holder is only ever read here, from an archive made by a Letter.
    void encodeWithCoder(KeyedArchiver& coder) const override {}
    // An object of another class under this key fails the archive; it does not leave note null.
    void initWithCoder(KeyedUnarchiver& coder) override { note = coder.decodeObjectOfClass<Note>("content"); }
};

// Each name has to equal what the class returns from archiveClassName, since that is the name
// written to the file. Every test calls this so that it also runs alone. Later calls change
// nothing, because the first registration of a name stays, and the results are ignored for that
// reason.
void registerTestClasses() {
    archive::registerClass<Note>("TestNote");
    archive::registerClass<Voice>("TestVoice");
    archive::registerClass<Letter>("TestLetter");
    archive::registerClass<Loop>("TestLoop");
    archive::registerClass<NoteHolder>("TestNoteHolder");
}

// Leaving extra out gives nullopt, which the tests keep apart from an empty text.
std::shared_ptr<Note> note(std::string text, std::optional<std::string> extra = std::nullopt) {
    auto n = std::make_shared<Note>();
    n->text = std::move(text);
    n->extra = std::move(extra);
    return n;
}

// Fills each field with a value that a careless round trip would spoil, so that a plain comparison
// afterwards is enough.
Letter fullLetter() {
    Letter letter;
    letter.conversationType = 1;
    letter.targetId = "user42";
    // 2147483653, just past the largest 32-bit integer, 2147483647.
    letter.messageId = (int64_t(1) << 31) + 5;
    letter.isTop = true;
    letter.latitude = 31.2;
    letter.quality = 0.3f;
    letter.jsonDict = {{"k", {1, "x"}}};
    letter.content = note("你好", "");
    auto voice = std::make_shared<Voice>();
    // The length is given because the text holds a NUL: without it the string would end after the
    // four letters of RIFF.
    voice->wave = std::string("RIFF\0\x01\xff", 7);
    voice->duration = 3;
    // The null stands in the middle, so dropping it would move the second note from index 2 to
    // index 1.
    letter.attachments = {voice, nullptr, note("second")};
    // Set only to show that a field which encodeWithCoder leaves out comes back absent.
    letter.messageUId = "uid-1";
    return letter;
}

}  // namespace

TEST(ObjectArchive, NestedObjectsComeBackAsTheirClassesWithEveryValue) {
    registerTestClasses();
    const Letter letter = fullLetter();
    const std::string path = archivePath("letter.archive");
    ASSERT_TRUE(KeyedArchiver::archiveRootObject(letter, path));

    archive::UnarchiveResult result = KeyedUnarchiver::unarchiveObjectWithFile(path);
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.error, "");
    auto back = result.as<Letter>();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->conversationType, 1);
    EXPECT_EQ(back->targetId, "user42");
    EXPECT_EQ(back->messageId, (int64_t(1) << 31) + 5);
    EXPECT_TRUE(back->isTop);
    EXPECT_EQ(back->latitude, 31.2);
    // Compared with the float 0.3f, as the double 0.3 is a slightly different number.
    EXPECT_EQ(back->quality, 0.3f);
    EXPECT_EQ(back->jsonDict, letter.jsonDict);
    EXPECT_EQ(back->messageUId, std::nullopt);

    // The archive restores the dynamic type: the field is declared as a pointer to Coding, yet the
    // object behind it is a Note again.
    auto content = std::dynamic_pointer_cast<Note>(back->content);
    ASSERT_TRUE(content);
    EXPECT_EQ(content->text, "你好");
    EXPECT_EQ(content->extra, "");  // empty stays empty, not absent

    ASSERT_EQ(back->attachments.size(), 3u);
    auto voice = std::dynamic_pointer_cast<Voice>(back->attachments[0]);
    ASSERT_TRUE(voice);
    EXPECT_EQ(voice->wave, std::string("RIFF\0\x01\xff", 7));  // bytes, NUL included
    EXPECT_EQ(voice->duration, 3);
    EXPECT_EQ(back->attachments[1], nullptr);
    ASSERT_TRUE(std::dynamic_pointer_cast<Note>(back->attachments[2]));
    EXPECT_EQ(std::dynamic_pointer_cast<Note>(back->attachments[2])->extra, std::nullopt);

    // The file keeps each object's class name beside its fields, and is owner-only.
    json stored = json::parse(*files::read(path));
    const json& root = stored["root"]["object"];
    EXPECT_EQ(root["class"], "TestLetter");
    // A nested object has the same shape as the root, a class beside its fields, so the path
    // repeats "object" and "fields" at each level.
    EXPECT_EQ(root["fields"]["content"]["object"]["class"], "TestNote");
    EXPECT_EQ(root["fields"]["content"]["object"]["fields"]["extra"], json::parse(R"({"string": ""})"));
    EXPECT_FALSE(root["fields"].contains("messageUId"));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(ObjectArchive, AbsentValuesReadBackAsAbsent) {
    registerTestClasses();
    // Nothing is set, so this covers null pointers, null JSON and missing texts in one pass, in
    // memory and without a file.
    Letter empty;
    std::optional<std::string> data = KeyedArchiver::archivedDataWithRootObject(empty);
    ASSERT_TRUE(data);
    archive::UnarchiveResult result = KeyedUnarchiver::unarchiveObjectWithData(*data);
    ASSERT_TRUE(result) << result.error;
    auto back = result.as<Letter>();
    EXPECT_EQ(back->targetId, std::nullopt);
    EXPECT_EQ(back->content, nullptr);
    EXPECT_TRUE(back->jsonDict.is_null());
    EXPECT_TRUE(back->attachments.empty());
    EXPECT_EQ(back->messageId, 0);
}

TEST(ObjectArchive, FirstRegistrationOfANameWins) {
    registerTestClasses();
    EXPECT_TRUE(archive::isClassRegistered("TestNote"));
    // Were the second registration to win, the archive below would be read as a Voice and
    // as<Note>() would give nothing.
    EXPECT_FALSE(archive::registerClass<Voice>("TestNote"));
    // A null factory is refused outright, and the name stays free.
    EXPECT_FALSE(archive::registerClass("TestEmptyFactory", nullptr));
    EXPECT_FALSE(archive::isClassRegistered("TestEmptyFactory"));

    std::optional<std::string> data = KeyedArchiver::archivedDataWithRootObject(*note("kept"));
    archive::UnarchiveResult result = KeyedUnarchiver::unarchiveObjectWithData(*data);
    ASSERT_TRUE(result.as<Note>());
    EXPECT_EQ(result.as<Note>()->text, "kept");
}

TEST(ObjectArchive, UnknownClassesGiveAnErrorNamingThem) {
    registerTestClasses();
    // Takes over the encoding of Note and changes only the name, so its archive is well formed and
    // the name is the one thing reading can object to.
    struct Stranger : Note {
        std::string archiveClassName() const override { return "TestNeverRegistered"; }
    };
    Letter letter;
    letter.content = std::make_shared<Stranger>();
    // Writing does not consult the registry, so this succeeds; the unknown name matters only when
    // the archive is read.
    std::optional<std::string> nested = KeyedArchiver::archivedDataWithRootObject(letter);
    ASSERT_TRUE(nested);
    archive::UnarchiveResult result = KeyedUnarchiver::unarchiveObjectWithData(*nested);
    EXPECT_FALSE(result);
    // One unknown class deep inside gives up the whole letter, not just its content field.
    EXPECT_EQ(result.object, nullptr);
    EXPECT_NE(result.error.find("\"TestNeverRegistered\""), std::string::npos) << result.error;
    // For a nested object the error also names the key it was found under. The root has no key, so
    // the check further down looks only for the class.
    EXPECT_NE(result.error.find("\"content\""), std::string::npos) << result.error;

    std::optional<std::string> root = KeyedArchiver::archivedDataWithRootObject(Stranger{});
    result = KeyedUnarchiver::unarchiveObjectWithData(*root);
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("unknown class \"TestNeverRegistered\""), std::string::npos) << result.error;
}

TEST(ObjectArchive, MalformedArchivesGiveAClearErrorAndNoObject) {
    registerTestClasses();
    const std::string good = *KeyedArchiver::archivedDataWithRootObject(fullLetter());
    // Wraps a root in an otherwise valid archive, so that a case fails because of its root and not
    // because of the document around it.
    const auto withRoot = [](const char* rootJson) {
        return R"({"kqx.keyedArchive": 1, "root": )" + std::string(rootJson) + "}";
    };
    struct Case {
        const char* name;
        std::string data;
        // A part of the message, enough to show that the right check refused the archive.
        const char* errorPart;
    };
    // The cases go from the outside in: text that is no archive, roots of the wrong shape, then
    // single fields. Errors in nested objects give the path to the value: "content.content" is the
    // text key of the Note under the letter's content key, and "attachments[1]" is the second
    // entry, counted from 0 with the null before it included.
    const std::vector<Case> cases = {
        {"empty", "", "not a keyed archive"},
        {"not JSON", "{\"kqx.keyedArchive\": 1, \"root\": ", "not a keyed archive"},
        {"cut in half", good.substr(0, good.size() / 2), "not a keyed archive"},
        {"other JSON", R"({"root": {"object": {}}})", "not a keyed archive"},
        {"a record, not an object", withRoot(R"({"record": {}})"), "where an object is read"},
        {"no class name", withRoot(R"({"object": {"fields": {}}})"), "no class name"},
        {"class name not a text", withRoot(R"({"object": {"class": 5, "fields": {}}})"), "no class name"},
        {"fields not an object", withRoot(R"({"object": {"class": "TestNote", "fields": []}})"),
         "no class name or no fields"},
        {"text where a number is read",
         withRoot(R"({"object": {"class": "TestLetter", "fields": {"messageId": {"string": "5"}}}})"),
         "key \"messageId\""},
        {"number too large for 32 bits",
         withRoot(R"({"object": {"class": "TestLetter", "fields": {"conversationType": {"int64": 5000000000}}}})"),
         "key \"conversationType\""},
        {"number where a text is read",
         withRoot(R"({"object": {"class": "TestLetter", "fields": {"targetId": {"int32": 5}}}})"),
         "key \"targetId\""},
        {"nested object's field of the wrong type",
         withRoot(R"({"object": {"class": "TestLetter", "fields": {"content": {"object": {"class": "TestNote",
                     "fields": {"content": {"bool": true}}}}}}})"),
         "key \"content.content\""},
        {"damaged bytes",
         withRoot(R"({"object": {"class": "TestVoice", "fields": {"wavAudioData": {"data": "!!"}}}})"),
         "key \"wavAudioData\" holds a value of type \"data\" where Base64 text of bytes is read"},
        {"objects not a list",
         withRoot(R"({"object": {"class": "TestLetter", "fields": {"attachments": {"objects": 3}}}})"),
         "no array of objects"},
        {"unknown class inside a list",
         withRoot(R"({"object": {"class": "TestLetter", "fields": {"attachments": {"objects":
                     [{"none": null}, {"object": {"class": "Nope", "fields": {}}}]}}}})"),
         "\"attachments[1]\" is of unknown class \"Nope\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        archive::UnarchiveResult result = KeyedUnarchiver::unarchiveObjectWithData(c.data);
        EXPECT_FALSE(result);
        // Objects decoded before the failure are not handed out.
        EXPECT_EQ(result.object, nullptr);
        EXPECT_NE(result.error.find(c.errorPart), std::string::npos) << result.error;
    }

    // An absent file has a message of its own, so it can be told from a damaged one.
    archive::UnarchiveResult missing = KeyedUnarchiver::unarchiveObjectWithFile(archivePath("absent.archive"));
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error.find("no archive at"), std::string::npos) << missing.error;
}

TEST(ObjectArchive, AnObjectOfAnotherClassThanAskedFailsTheArchive) {
    registerTestClasses();
    Letter letter;
    // The Voice is registered and would read well by itself; only the class the reader asks for
    // makes it wrong.
    letter.content = std::make_shared<Voice>();
    std::string data = *KeyedArchiver::archivedDataWithRootObject(letter);
    // Read by a holder that takes only notes under the same key.
    json document = json::parse(data);
    // Changes the class name and leaves the fields as the Letter wrote them. The holder reads just
    // "content", and the keys it does not ask for cause no error.
    document["root"]["object"]["class"] = "TestNoteHolder";
    archive::UnarchiveResult result = KeyedUnarchiver::unarchiveObjectWithData(document.dump());
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("unexpected class \"TestVoice\""), std::string::npos) << result.error;
}

TEST(ObjectArchive, IntegersReadInEitherWidthAndAsDoubles) {
    registerTestClasses();
    // The widths are swapped against the fields: int64 for the 32-bit conversationType, int32 for
    // the 64-bit messageId. An int32 also reads as the double latitude, giving 31.0.
    const std::string data = R"({"kqx.keyedArchive": 1, "root": {"object": {"class": "TestLetter", "fields": {
        "conversationType": {"int64": 3}, "messageId": {"int32": -7}, "latitude": {"int32": 31}}}}})";
    archive::UnarchiveResult result = KeyedUnarchiver::unarchiveObjectWithData(data);
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(result.as<Letter>()->conversationType, 3);
    EXPECT_EQ(result.as<Letter>()->messageId, -7);
    EXPECT_EQ(result.as<Letter>()->latitude, 31.0);
}

TEST(ObjectArchive, ObjectsNestedWithoutEndAreRefused) {
    registerTestClasses();
    auto loop = std::make_shared<Loop>();
    loop->next = loop;
    // The depth limit ends the recursion here, and the archiver reports nullopt.
    EXPECT_EQ(KeyedArchiver::archivedDataWithRootObject(*loop), std::nullopt);
    EXPECT_FALSE(KeyedArchiver::archiveRootObject(*loop, archivePath("loop.archive")));
    // The refusal comes before anything is written, so no partial file stays behind.
    EXPECT_FALSE(files::exists(archivePath("loop.archive")));
    loop->next = nullptr;  // break the cycle so the object is freed

    // A chain as deep as allowed archives and comes back whole.
    auto head = std::make_shared<Loop>();
    Loop* tail = head.get();
    // The root does not count towards the limit: head plus kMaxDepth more objects is the longest
    // chain that archives.
    for (int i = 0; i < KeyedArchiver::kMaxDepth; ++i) {
        tail->next = std::make_shared<Loop>();
        tail = tail->next.get();
    }
    std::optional<std::string> data = KeyedArchiver::archivedDataWithRootObject(*head);
    ASSERT_TRUE(data);
    archive::UnarchiveResult result = KeyedUnarchiver::unarchiveObjectWithData(*data);
    ASSERT_TRUE(result) << result.error;
    int depth = 0;
    // Counts links, not objects, so a chain of three objects gives 2. That matches the loop above,
    // which added kMaxDepth links to head.
    for (auto node = result.as<Loop>(); node->next; node = node->next) ++depth;
    EXPECT_EQ(depth, KeyedArchiver::kMaxDepth);
}

// A damaged or hand-made archive may nest objects deeper than any archiver writes: reading
// stops there with an error, so that whatever reads can be archived again.
TEST(ObjectArchive, ArchivesNestedDeeperThanAnyArchiverWritesAreRefused) {
    registerTestClasses();
    // Writes the JSON by hand, since the archiver itself would refuse such a chain. Each round
    // opens three braces, closed again by "}}}", and the innermost object has no next. chain(1) is
    // thus a root with one object inside it.
    auto chain = [](int nested) {
        std::string text = R"({"kqx.keyedArchive":1,"root":)";
        for (int i = 0; i < nested; ++i) text += R"({"object":{"class":"TestLoop","fields":{"next":)";
        text += R"({"object":{"class":"TestLoop","fields":{}}})";
        for (int i = 0; i < nested; ++i) text += "}}}";
        return text + "}";
    };
    // One past the limit tests the boundary, and 60 past it shows that the same error is given
    // further out. Each object takes three levels of JSON, so the text parser has to accept far
    // deeper nesting than the object limit for this message to be reached.
    for (int nested : {KeyedArchiver::kMaxDepth + 1, KeyedArchiver::kMaxDepth + 60}) {
        SCOPED_TRACE(nested);
        const archive::UnarchiveResult result = KeyedUnarchiver::unarchiveObjectWithData(chain(nested));
        EXPECT_FALSE(result);
        // The number is spelled out in the expected text, so this line has to follow when the
        // limit changes.
        EXPECT_NE(result.error.find("nested deeper than 100 objects"), std::string::npos) << result.error;
    }
    const archive::UnarchiveResult deepest =
        KeyedUnarchiver::unarchiveObjectWithData(chain(KeyedArchiver::kMaxDepth));
    ASSERT_TRUE(deepest) << deepest.error;
    // The deepest chain that can be read can also be written, so the limits of both sides have to
    // change together.
    EXPECT_TRUE(KeyedArchiver::archivedDataWithRootObject(*deepest.object));
}
