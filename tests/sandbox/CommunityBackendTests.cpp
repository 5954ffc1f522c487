// The demo backend's community against the checked-in demo data.
#include <gtest/gtest.h>
#include <httplib.h>
#include <turbojpeg.h>
#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include "tests/sandbox/ClientCodec.h"
#include "tests/sandbox/DemoIds.h"
#include "tests/sandbox/DemoServerTest.h"
#include "tests/sandbox/LoopbackClient.h"

namespace sandbox {
namespace {

using sandbox::testing::kCompany;
using sandbox::testing::kSeeker;
using sandbox::testing::requestForm;
using sandbox::testing::shareLinkSegment;

// Demo statuses: the seeker's own, the company's with nine pictures and a dozen comments, and
// 李思远's repost of it.
constexpr const char* kSeekersStatus = "9101";
constexpr const char* kCompanysStatus = "9102";
constexpr const char* kRepost = "9103";
constexpr const char* kLiSi = "880101";

// Every test here runs as the seeker unless it names another user. The helpers wrap the three ways
// to reach the server: a signed-in action, a signed-in read of one status, and a plain GET.
class CommunityBackendTest : public sandbox::testing::DemoServerTest {
  protected:
    // Each value is enciphered on its own and sent as a request header, while the header names
    // stay plain. The root picks the part of the backend: reports go to "contacts", everything
    // else in these tests to "community".
    nlohmann::json act(const std::string& action,
                       const std::vector<std::pair<std::string, std::string>>& values,
                       const std::string& userId = kSeeker, const std::string& root = "community") {
        httplib::Headers headers;
        for (const auto& [name, value] : values) headers.emplace(name, requestForm(value));
        return signedInCall(root, action, headers, userId);
    }
    // Gives the status object when the backend finds it, and the whole refused answer when it does
    // not. That is why a test can read ["ID"] or ["TOPReviewList"] from a success and ["status"]
    // == "0" from a refusal through the same call. The default page size of 1000 is far above the
    // dozen comments of the demo status, so none are cut off.
    nlohmann::json status(const std::string& id, const std::string& userId = kSeeker,
                          const char* pageSize = "1000") {
        auto answer = act("CommunityContacts/GetSingleDynamic",
                          {{"dynamicId", id}, {"sourceDynamicId", id}, {"pageSize", pageSize}}, userId);
        // The answer must stay non-const: subscripting a missing key then yields null, which
        // differs from "1", whereas on a const json it would be undefined behaviour.
        if (answer["status"] != "1") return answer;
        return answer["userInfo"].back();
    }
    // Unsigned, as a browser would ask. The result is empty when no response arrived, so callers
    // assert it before they read through the pointer.
    httplib::Result get(const std::string& target) {
        return sandbox::testing::loopbackClient(port_).Get(target);
    }
};

TEST_F(CommunityBackendTest, ASingleStatusCarriesEveryCommentAskedForAndItsPictures) {
    const auto company = status(kCompanysStatus);
    ASSERT_TRUE(company.is_object()) << company.dump();
    // Counts come as JSON numbers and flags as strings ("1", "False"). The json comparison is
    // strict about the type, so 12 would not equal "12" and these checks pin the type as well as
    // the value.
    EXPECT_EQ(company["ReviewCount"], 12);
    ASSERT_EQ(company["TOPReviewList"].size(), 12u);
    EXPECT_EQ(company["TOPReviewList"][0]["Content"], "@王芳(880103):手镯有现货吗？");
    // The oldest of the many, by a person who liked it, in words of its own.
    EXPECT_EQ(company["TOPReviewList"][11]["Content"], "@王芳(880103):店里有现货吗？");
    EXPECT_EQ(company["DynamicPic"].size(), 9u);
    EXPECT_EQ(company["UserName"], "金辉珠宝");
    // The relation as the viewer sees it: "0" is the viewer's own status, "1" an author the viewer
    // does not follow, "2" one the viewer follows, "3" both following each other.
    EXPECT_EQ(company["IsAttention"], "1");
    EXPECT_EQ(company["IsWatch"], "False");
    EXPECT_EQ(company["TopCount"], 6);
    EXPECT_EQ(company["WatchTopDynamiclist"].size(), 6u);
    // The link marker names a page of this server.
    const std::string text = company["DynamicConyent"];
    // The address is built from the port of the running server, so the marker can only match if
    // the backend fills in its own address when it answers.
    EXPECT_NE(text.find("\u3000[ http://127.0.0.1:" + std::to_string(port_) + "/home/api/Pages/fair.html ]"),
              std::string::npos)
        << text;
    // Without a page size the status brings its five newest comments.
    auto fewer = act("CommunityContacts/GetSingleDynamic", {{"dynamicId", kCompanysStatus}});
    EXPECT_EQ(fewer["userInfo"][0]["TOPReviewList"].size(), 5u);

    const auto repost = status(kRepost);
    // rfind with position 0 tests for a prefix: it can match only at the start and gives npos
    // otherwise.
    EXPECT_EQ(repost["ForwardingDynamicConyent"].get<std::string>().rfind("@金辉珠宝(561207):", 0), 0u);
    // The pictures of a repost stay with the source: all nine appear under the forwarding field,
    // and the repost's own list is empty.
    EXPECT_EQ(repost["ForwardingDynamicPic"], company["DynamicPic"]);
    EXPECT_EQ(repost["SourceDynamicId"], kCompanysStatus);
    EXPECT_TRUE(repost["DynamicPic"].empty());

    EXPECT_EQ(status(kSeekersStatus)["IsAttention"], "0");
    EXPECT_EQ(status("999999")["status"], "0");
}

TEST_F(CommunityBackendTest, LikeCollectFollowAndShieldArePerViewer) {
    // A like: the state before the tap decides.
    EXPECT_EQ(act("CommunityContacts/WatchTopDynamic",
                  {{"DynamicId", kCompanysStatus}, {"IsWatch", "False"}})["status"],
              "1");
    // The request sends the state before the tap, so "False" adds the like and 6 becomes 7.
    // Sending "True" further down takes it back and 7 becomes 6 again.
    auto liked = status(kCompanysStatus);
    EXPECT_EQ(liked["IsWatch"], "True");
    EXPECT_EQ(liked["TopCount"], 7);
    // The newest like leads the list.
    EXPECT_EQ(liked["WatchTopDynamiclist"][0], "@林晓雨(238514)");
    EXPECT_EQ(status(kCompanysStatus, kCompany)["IsWatch"], "False");
    act("CommunityContacts/WatchTopDynamic", {{"DynamicId", kCompanysStatus}, {"IsWatch", "True"}});
    EXPECT_EQ(status(kCompanysStatus)["TopCount"], 6);

    // Collecting, and taking back only what was collected.
    EXPECT_EQ(act("CommunityContacts/CollectDynamic", {{"DynamicId", kRepost}})["status"], "1");
    EXPECT_EQ(status(kRepost)["IsCollect"], "True");
    EXPECT_EQ(status(kRepost, kCompany)["IsCollect"], "False");
    EXPECT_EQ(act("CommunityContacts/DelCollectDynamic", {{"DynamicId", kRepost}})["status"], "1");
    // The second removal finds nothing collected any more and is refused.
    EXPECT_EQ(act("CommunityContacts/DelCollectDynamic", {{"DynamicId", kRepost}})["status"], "0");

    // Following a person: one follow state with the companies.
    EXPECT_EQ(act("CommunityContacts/AddOrDelAttention",
                  {{"AttentionId", kLiSi}, {"AttentionType", "1"}})["status"],
              "1");
    // The repost's author is the person just followed, so the relation set by user id shows on
    // that author's statuses.
    EXPECT_EQ(status(kRepost)["IsAttention"], "2");
    // The answer names the relation: mutual once the other side follows back.
    const auto back = act("CommunityContacts/AddOrDelAttention",
                          {{"AttentionId", kSeeker}, {"AttentionType", "1"}}, kCompany);
    // The company now follows the seeker, who does not follow back, hence "2" from the company's
    // side. The seeker's follow below makes it "3", and the unfollow after it gives "1" although
    // the company still follows: "1" says only that the asking side does not.
    EXPECT_EQ(back["isAttention"], "2");
    EXPECT_EQ(act("CommunityContacts/AddOrDelAttention",
                  {{"AttentionId", kCompany}, {"AttentionType", "1"}})["isAttention"],
              "3");
    EXPECT_EQ(act("CommunityContacts/AddOrDelAttention",
                  {{"AttentionId", kCompany}, {"AttentionType", "0"}})["isAttention"],
              "1");
    EXPECT_EQ(act("CommunityContacts/AddOrDelAttention",
                  {{"AttentionId", "880999"}, {"AttentionType", "1"}})["status"],
              "0");

    // Shielding hides the person's statuses from the viewer only, until lifted.
    EXPECT_EQ(
        act("CommunityContacts/ShieldAttention", {{"ShieldUserId", kLiSi}, {"ShieldType", "1"}})["status"],
        "1");
    // For the shielding viewer the status is refused just like one that does not exist, while the
    // company still gets it by its ID.
    EXPECT_EQ(status(kRepost)["status"], "0");
    EXPECT_EQ(status(kRepost, kCompany)["ID"], kRepost);
    EXPECT_EQ(
        act("CommunityContacts/ShieldAttention", {{"ShieldUserId", kLiSi}, {"ShieldType", "0"}})["status"],
        "1");
    EXPECT_EQ(status(kRepost)["ID"], kRepost);
}

TEST_F(CommunityBackendTest, OnlyTheAuthorDeletesAndReportsAreKept) {
    // The refused attempt comes first, and its message shows that the refusal is about ownership.
    // The author's own delete then removes the status for every viewer asked, not just for the
    // author.
    EXPECT_EQ(act("CommunityContacts/DelMyDynamic", {{"dynamicId", kCompanysStatus}})["message"],
              "只能删除自己的动态");
    EXPECT_EQ(act("CommunityContacts/DelMyDynamic", {{"dynamicId", kSeekersStatus}})["status"], "1");
    EXPECT_EQ(status(kSeekersStatus)["status"], "0");
    EXPECT_EQ(status(kSeekersStatus, kCompany)["status"], "0");

    // A report on a status goes through the chat report action: the status id travels as
    // groupOrRoomId, and "-1" fills the place of the reported user.
    const auto report = act("VexaroContacts/VexaroChatReport",
                            {{"beReportedUserId", "-1"},
                             {"reportFrom", "3"},
                             {"groupOrRoomId", kCompanysStatus},
                             {"reportInfo", "举报动态"}},
                            kSeeker, "contacts");
    EXPECT_EQ(report["status"], "1");
    EXPECT_EQ(act("VexaroContacts/VexaroChatReport", {{"reportFrom", "3"}}, kSeeker, "contacts")["status"],
              "0");
}

TEST_F(CommunityBackendTest, TheSharedLinkOpensTheStatusPage) {
    const std::string prefix = "/home/Share/Dynamic/";
    // Each segment is enciphered by itself. A "/" inside the cipher is written as "@", so the
    // slashes in the path can only be separators between the four segments.
    auto page = get(prefix + shareLinkSegment(kSeeker) + "/" + shareLinkSegment("") + "/" +
                    shareLinkSegment(kCompanysStatus) + "/" + shareLinkSegment(kCompanysStatus));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<h1>金辉珠宝</h1>"), std::string::npos);
    // Three ways to break a link, all answered with 404: well-formed cipher for a status id that
    // does not exist, segments that are not cipher at all, and too few segments.
    for (const std::string& broken : {prefix + shareLinkSegment(kSeeker) + "/x/" +
                                          shareLinkSegment("999999") + "/" + shareLinkSegment("1"),
                                      prefix + shareLinkSegment(kSeeker) + "/x/abc/def", prefix + "a/b"}) {
        SCOPED_TRACE(broken);
        auto answer = get(broken);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 404);
    }
}

TEST_F(CommunityBackendTest, PicturesAreServedWholeOrScaledToCover) {
    auto whole = get("/community/photos/ring_01.jpg");
    ASSERT_TRUE(whole);
    ASSERT_EQ(whole->status, 200);
    EXPECT_EQ(whole->get_header_value("Content-Type"), "image/jpeg");

    // The suffix asks for 120 high and 200 wide. The result must have exactly these sides, not
    // merely fit within them.
    auto scaled = get("/community/photos/ring_01.jpg@120h_200w_1e_1c");
    ASSERT_TRUE(scaled);
    ASSERT_EQ(scaled->status, 200);
    tjhandle decoder = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colorspace = 0;
    // Reads only the JPEG header, which is enough for the size. The check is an EXPECT because a
    // failed ASSERT would return before tjDestroy and leak the decoder. On failure the sides keep
    // their zeros and the checks below fail too.
    EXPECT_EQ(tjDecompressHeader3(decoder, reinterpret_cast<const unsigned char*>(scaled->body.data()),
                                  scaled->body.size(), &width, &height, &subsampling, &colorspace),
              0);
    tjDestroy(decoder);
    EXPECT_EQ(width, 200);
    EXPECT_EQ(height, 120);

    // An unknown name, an encoded path out of the photo folder, and heights of 0 and 9999 must all
    // end in 404.
    for (const char* missing :
         {"/community/photos/nothing.jpg", "/community/photos/..%2Faccounts.json",
          "/community/photos/ring_01.jpg@0h_10w_1e_1c", "/community/photos/ring_01.jpg@9999h_10w_1e_1c"}) {
        SCOPED_TRACE(missing);
        auto answer = get(missing);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 404);
    }
}

}  // namespace
}  // namespace sandbox
