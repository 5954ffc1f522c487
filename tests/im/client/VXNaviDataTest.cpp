/*
 * Follows a navigation document through its stages: XML text becomes a JSON tree, the tree becomes
 * a VXNaviDataInfo record, and the shared manager keeps that record, stores the raw text and calls
 * its observers. The first two stages are checked by tables of inputs, the manager by feeding it
 * documents directly and then by a real connect against the fixture's servers. The manager is one
 * instance for the whole process, and some tests begin by expecting no record in it, so neither
 * record nor stored text may carry over from one test to the next.
 */
#include "im/client/VXNaviDataManager.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "im/client/VXXMLReader.h"
#include "platform/base/Reset.h"
#include "platform/base/UserDefaults.h"

namespace {

using nlohmann::json;

// ---- XML reader

struct XmlCase {
    const char* name;
    const char* xml;
    // nullopt stands for text refused as a whole. An element with no attributes, children or text
    // is an empty object instead, so the two outcomes stay distinct.
    std::optional<json> tree;
    // GoogleTest finds this through argument lookup and prints the case's name on a failure
    // instead of the raw bytes of the struct.
    friend void PrintTo(const XmlCase& c, std::ostream* os) { *os << c.name; }
};

class VXXMLReaderTest : public ::testing::TestWithParam<XmlCase> {};

TEST_P(VXXMLReaderTest, ReadsTheTree) {
    EXPECT_EQ(VXXMLReader::dictionaryForXMLString(GetParam().xml), GetParam().tree);
}

// Attributes and child elements share one object, and character data goes under "text". Whitespace
// around text is trimmed, so a blank element gets no "text" key at all. A child seen once stays an
// object, like t, while the three s elements turn into a list, so whoever reads the tree has to
// expect either shape. CDATA and references are joined into one text before trimming; namespace
// prefixes and xmlns declarations leave no trace.
INSTANTIATE_TEST_SUITE_P(
    Documents, VXXMLReaderTest,
    ::testing::Values(
        XmlCase{"AttributesChildrenAndTrimmedText",
                "<navi v=\"2\">\n  <server>\n\t a:1 \r\n</server><empty/><blank>  \n </blank></navi>",
                json{{"navi", {{"v", "2"}, {"server", {{"text", "a:1"}}}, {"empty", json::object()},
                               {"blank", json::object()}}}}},
        XmlCase{"RepeatedChildrenBecomeAListInOrder", "<r><s>1</s><t>x</t><s>2</s><s>3</s></r>",
                json{{"r", {{"s", json::array({{{"text", "1"}}, {{"text", "2"}}, {{"text", "3"}}})},
                            {"t", {{"text", "x"}}}}}}},
        XmlCase{"CharacterDataAndReferences", "<r><![CDATA[{\"a\":1}]]> &amp;&#65;</r>",
                json{{"r", {{"text", "{\"a\":1} &A"}}}}},
        XmlCase{"NamespacesProcessed", "<n:navi xmlns:n=\"urn:x\" xmlns=\"urn:y\"><n:server>s</n:server></n:navi>",
                json{{"navi", {{"server", {{"text", "s"}}}}}}},
        XmlCase{"NotXml", "server=1", std::nullopt}, XmlCase{"Empty", "", std::nullopt},
        XmlCase{"Unclosed", "<navi><server>s</navi>", std::nullopt},
        XmlCase{"TwoRoots", "<a/><b/>", std::nullopt}, XmlCase{"TextBesideRoot", "<a/>b", std::nullopt}));

// A document may declare entities; none is ever expanded, least of all one naming a file.
TEST(VXXMLReaderEntityTest, NoEntityReachesOutsideTheText) {
    const std::string xml =
        "<?xml version=\"1.0\"?>\n"
        "<!DOCTYPE navi [<!ENTITY secret SYSTEM \"file:///etc/passwd\"><!ENTITY inner \"expanded\">]>\n"
        "<navi><server>&secret;</server><voipServer>&inner;</voipServer></navi>";
    const auto tree = VXXMLReader::dictionaryForXMLString(xml);
    // The document has to parse: a refused one would hold neither string, and the two searches
    // below would prove nothing.
    ASSERT_TRUE(tree.has_value());
    // Searching the dump of the whole tree catches a leak under any key, not just in the two
    // elements that use the entities.
    const std::string dumped = tree->dump();
    EXPECT_EQ(dumped.find("root:"), std::string::npos);
    EXPECT_EQ(dumped.find("expanded"), std::string::npos);
}

// ---- The record

std::string document(const std::string& location, const std::string& servers = "<server>s:1</server>") {
    // The location text goes in without XML escaping, so callers must pass text free of & and <;
    // the quotes in JSON do no harm there.
    return "<navi>" + servers + "<location>" + location + "</location></navi>";
}

struct InfoCase {
    const char* name;
    // Owned, unlike the pointer in XmlCase, because document() returns a temporary that a pointer
    // would outlive.
    std::string xml;
    bool isOpenLocation;
    std::vector<int64_t> types;
    int64_t maxParticipant;
    int64_t refreshInterval;
    int64_t distanceFilter;
    friend void PrintTo(const InfoCase& c, std::ostream* os) { *os << c.name; }
};

class VXNaviDataInfoLocationTest : public ::testing::TestWithParam<InfoCase> {};

TEST_P(VXNaviDataInfoLocationTest, ReadsTheLocationSettings) {
    const auto& c = GetParam();
    const auto info = VXNaviDataInfo::decodeWithXmlString(c.xml);
    // Even text that is not XML yields a record, with the settings at false, empty and 0, so
    // callers get defaults and no null.
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->isOpenLocation, c.isOpenLocation);
    EXPECT_EQ(info->locationSupportConversationTypes, c.types);
    EXPECT_EQ(info->locationMaxParticipant, c.maxParticipant);
    EXPECT_EQ(info->locationRefreshInterval, c.refreshInterval);
    EXPECT_EQ(info->locationDistanceFilter, c.distanceFilter);
}

// "configure" is the gate: only a value above zero turns location on and lets the other keys be
// read. With configure 0, a maxParticipant of 5 still comes out as 0. Numbers may arrive as text,
// "7" giving 7, and fractions are cut, 2.9 giving 2. A repeated location is a list in the tree and
// not an object with text, so it counts as absent.
INSTANTIATE_TEST_SUITE_P(
    Locations, VXNaviDataInfoLocationTest,
    ::testing::Values(
        InfoCase{"On", document(R"({"configure":1,"conversationTypes":[1,3],"maxParticipant":5,)"
                                R"("refreshInterval":10,"distanceFilter":20})"),
                 true, {1, 3}, 5, 10, 20},
        InfoCase{"OnWithTextNumbers", document(R"({"configure":"2","maxParticipant":"7","refreshInterval":2.9})"),
                 true, {}, 7, 2, 0},
        InfoCase{"ConfigureZeroReadsNothingElse",
                 document(R"({"configure":0,"conversationTypes":[1],"maxParticipant":5,"refreshInterval":10})"),
                 false, {}, 0, 0, 0},
        InfoCase{"ConfigureNegative", document(R"({"configure":-1,"maxParticipant":5})"), false, {}, 0, 0, 0},
        InfoCase{"ConfigureMissing", document(R"({"maxParticipant":5})"), false, {}, 0, 0, 0},
        InfoCase{"NotJson", document("configure=1"), false, {}, 0, 0, 0},
        InfoCase{"JsonNotAnObject", document("[1,2]"), false, {}, 0, 0, 0},
        InfoCase{"NoText", document(""), false, {}, 0, 0, 0},
        InfoCase{"RepeatedLocation",
                 "<navi><location>{\"configure\":1}</location><location>{\"configure\":1}</location></navi>", false,
                 {}, 0, 0, 0},
        InfoCase{"NotXml", "{\"configure\":1}", false, {}, 0, 0, 0}));

TEST(VXNaviDataInfoTest, ServersAreTrimmedAndARepeatedOneGivesNothing) {
    const auto info = VXNaviDataInfo::decodeWithXmlString(
        "<navi>\n <server>\n  10.0.0.1:8080 \n</server>\n<uploadServer>up</uploadServer>"
        "<voipServer>v1</voipServer><voipServer>v2</voipServer><other>x</other></navi>");
    EXPECT_EQ(info->server, "10.0.0.1:8080");
    EXPECT_EQ(info->uploadServer, "up");
    // Two voipServer elements form a list in the tree, and the record takes neither v1 nor v2 from
    // it.
    EXPECT_EQ(info->voipServer, "");
}

TEST(VXNaviDataInfoTest, WithoutNaviTheRecordIsEmpty) {
    const auto info = VXNaviDataInfo::decodeWithXmlString("<other><server>s</server></other>");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->server, "");
    EXPECT_FALSE(info->isOpenLocation);
}

// ---- The manager

class RecordingObserver : public VXNaviObserver {
  public:
    explicit RecordingObserver(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    void OnNaviDataRefresh(const std::shared_ptr<const VXNaviDataInfo>& naviData) override {
        // Writing "null" keeps a missing record apart from an empty one, which logs as the bare
        // name and colon.
        log_.push_back(name_ + ":" + (naviData ? naviData->server : "null"));
    }

  private:
    // One log shared by both observers, so the order of calls between them shows. It belongs to
    // the test and must outlive every notification.
    std::vector<std::string>& log_;
    std::string name_;
};

TEST(VXNaviDataManagerTest, KeepsStoresAndTellsObserversInOrder) {
    auto& manager = VXNaviDataManager::sharedInstance();
    std::vector<std::string> log;
    auto first = std::make_shared<RecordingObserver>(log, "first");
    auto second = std::make_shared<RecordingObserver>(log, "second");
    manager.addNaviObserver(first);
    manager.addNaviObserver(second);
    manager.addNaviObserver(first);  // no check for duplicates

    const std::string text = document(R"({"configure":1,"conversationTypes":[1]})", "<server>one</server>");
    manager.OnNaviData(text);
    // Calls follow the order of registration, and the observer added twice is called twice.
    EXPECT_EQ(log, (std::vector<std::string>{"first:one", "second:one", "first:one"}));
    EXPECT_EQ(manager.getNaviData()->server, "one");
    EXPECT_TRUE(manager.getNaviData()->isOpenLocation);
    // What is stored is the document as received, not a form of the parsed record.
    EXPECT_EQ(base::UserDefaults::standard().stringForKey("VX_NAVIDATAINFO_KEY"), text);

    log.clear();
    manager.removeNaviObserver(first);  // every entry of it
    manager.OnNaviData("not xml");
    EXPECT_EQ(log, (std::vector<std::string>{"second:"}));  // an empty record, still handed over
    // Text that cannot be parsed still replaces the earlier document, both in the store and in the
    // record.
    EXPECT_EQ(base::UserDefaults::standard().stringForKey("VX_NAVIDATAINFO_KEY"), "not xml");
    EXPECT_FALSE(manager.getNaviData()->isOpenLocation);
}

// A restart: the record comes back from the stored text before any document arrives.
TEST(VXNaviDataManagerTest, StoredDocumentIsReadAfterARestart) {
    auto& manager = VXNaviDataManager::sharedInstance();
    EXPECT_EQ(manager.getNaviData(), nullptr);
    manager.OnNaviData(document(R"({"configure":1,"maxParticipant":4})", "<server> again </server>"));

    base::resetForTests();  // what a new process starts with, the sandbox folder kept
    // Shows that the text outlived the reset, so the record below can be rebuilt from it.
    ASSERT_EQ(base::UserDefaults::standard().stringForKey("VX_NAVIDATAINFO_KEY").has_value(), true);
    const auto restored = manager.getNaviData();
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->server, "again");
    EXPECT_EQ(restored->locationMaxParticipant, 4);
    // Compares pointers: the second call returns the same object and does not decode the text
    // again.
    EXPECT_EQ(manager.getNaviData(), restored);  // kept from then on
}

TEST(VXNaviDataManagerTest, EmptyStoredTextGivesNothing) {
    base::UserDefaults::standard().setString("", "VX_NAVIDATAINFO_KEY");
    EXPECT_EQ(VXNaviDataManager::sharedInstance().getNaviData(), nullptr);
}

}  // namespace

// ---- From the engine's navigation request

#include "im/client/VXIMClient.h"
#include "tests/im/client/FacadeServerFixture.h"
#include "tests/support/TestEnvironment.h"

namespace {

class VXNaviDataFromEngineTest : public FacadeServerFixture {};

// init wires the engine's navigation adapter to the manager: the document fetched while
// connecting is kept, stored and handed to the observers.
TEST_F(VXNaviDataFromEngineTest, DocumentFetchedWhileConnectingIsKept) {
    std::vector<std::string> log;
    // The notification may come on another thread than the test's, so both sides take this lock
    // around the log.
    std::mutex logMutex;
    class Observer : public VXNaviObserver {
      public:
        Observer(std::vector<std::string>& log, std::mutex& mutex) : log_(log), mutex_(mutex) {}
        void OnNaviDataRefresh(const std::shared_ptr<const VXNaviDataInfo>& info) override {
            std::lock_guard lock(mutex_);
            log_.push_back(info->server);
        }

      private:
        std::vector<std::string>& log_;
        std::mutex& mutex_;
    };
    auto& manager = VXNaviDataManager::sharedInstance();
    // Registered before connecting, so the first document cannot be missed. The manager's
    // reference is what keeps this temporary observer alive.
    manager.addNaviObserver(std::make_shared<Observer>(log, logMutex));
    InitFacade();
    // Setting up alone brings no record; it takes the connect below.
    EXPECT_EQ(manager.getNaviData(), nullptr);
    ASSERT_EQ(Connect("token-a"), "1001");

    // Connect returning does not mean that the observer has run, so the log is polled, with the
    // lock taken afresh on each try.
    ASSERT_TRUE(kqx::testing::waitFor([&] {
        std::lock_guard lock(logMutex);
        return !log.empty();
    }));
    {
        std::lock_guard lock(logMutex);
        EXPECT_EQ(log.front(), server_.address());
    }
    const auto info = manager.getNaviData();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->server, server_.address());
    EXPECT_EQ(info->uploadServer, files_.address());
    EXPECT_TRUE(info->isOpenLocation);
    EXPECT_EQ(info->locationSupportConversationTypes, (std::vector<int64_t>{1, 3}));
    EXPECT_EQ(info->locationRefreshInterval, 10);
    // The engine hands over the document from its root element on.
    const std::string document = navigation_->document();
    EXPECT_EQ(base::UserDefaults::standard().stringForKey("VX_NAVIDATAINFO_KEY"),
              document.substr(document.find("<navi>")));
}

}  // namespace
