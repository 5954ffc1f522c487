// The demo backend's position pages against the checked-in demo data: a position's details with
// the caller's own marks, and comments with their votes.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <utility>
#include <vector>

#include "sandbox/DemoBackend.h"
#include "tests/sandbox/DemoIds.h"
#include "tests/sandbox/DemoServerTest.h"

namespace sandbox {
namespace {

using Values = std::vector<std::pair<std::string, std::string>>;

using testing::kSeeker;
// A second account, needed to show that marks set by the seeker do not appear for someone else.
constexpr const char* kVisitor = "69135588";
using testing::kPosition;

// All calls go through post, which hands them to the base fixture's signedInCall. The seeker and
// visitor helpers fix the account, so a test body names only the action and its values.
class PositionPagesBackendTest : public sandbox::testing::DemoServerTest {
  protected:
    // The values are sent as headers in request form. Root, user and password stay open so that a
    // test can also sign in wrongly.
    nlohmann::json post(const std::string& root, const std::string& path, const std::string& userId,
                        const std::string& password, const Values& values) {
        httplib::Headers headers;
        for (const auto& [name, value] : values) headers.emplace(name, sandbox::testing::requestForm(value));
        return signedInCall(root, path, headers, userId, password);
    }
    nlohmann::json seeker(const std::string& path, const Values& values) {
        return post("center", "MemberContacts/" + path, kSeeker, "demo123", values);
    }
    nlohmann::json visitor(const std::string& path, const Values& values) {
        return post("center", "MemberContacts/" + path, kVisitor, "908172k", values);
    }
    // Gives an empty string when the answer is no object, since value() would throw there. A
    // failed call then shows up as a plain mismatch with "1" or "0".
    static std::string status(const nlohmann::json& answer) {
        return answer.is_object() ? answer.value("status", "") : "";
    }
    // Returns the last record of userInfo. A fatal assertion cannot be used in a function that
    // returns a value, so a refusal is recorded and an empty object returned; the field checks of
    // the caller then fail without a crash.
    nlohmann::json details(bool asSeeker = true) {
        const Values values = {{"PositionManagementId", kPosition}, {"IsAdd", "1"}};
        auto answer = asSeeker ? seeker("GetPositionDetails", values) : visitor("GetPositionDetails", values);
        EXPECT_EQ(status(answer), "1");
        return status(answer) == "1" ? answer["userInfo"].back() : nlohmann::json::object();
    }
    // A position without comments is answered with a status other than "1", so that case becomes
    // an empty array and callers can loop over the result either way.
    nlohmann::json comments() {
        auto answer = seeker("GetPositionCommentInfo", {{"positionId", kPosition}});
        return status(answer) == "1" ? answer["userInfo"] : nlohmann::json::array();
    }
    // Type "1" is the up vote and "2" the down vote; operateType "1" sets the vote and "0"
    // withdraws it.
    nlohmann::json vote(const std::string& id, const std::string& type, const std::string& operateType) {
        return seeker("OperatePositionComment", {{"id", id}, {"type", type}, {"operateType", operateType}});
    }
};

// The first read is the baseline with no marks set. The seeker then collects the position and
// applies for it, and a second read must show both marks, while the visitor's read must still show
// neither.
TEST_F(PositionPagesBackendTest, DetailsJoinThePositionItsCompanyAndTheCallersOwnMarks) {
    auto record = details();
    EXPECT_EQ(record["ID"], kPosition);
    EXPECT_EQ(record["PostName"], "微镶工");
    EXPECT_EQ(record["PostCity"], "广东-深圳 罗湖区");
    EXPECT_EQ(record["CompanyId"], "561207");
    EXPECT_EQ(record["CompanyName"], "深圳金辉珠宝有限公司");
    EXPECT_EQ(record["DisplayTag"], "认证企业");
    EXPECT_EQ(record["Tel"], "0755-82345678");
    EXPECT_EQ(record["Welfare"], "交通补贴,员工折扣");
    // The marks differ in type: CollectType and IsNeedCall are numbers, the others booleans. JSON
    // comparison does not equate 0 with false, so these lines fix the type as well as the value.
    EXPECT_EQ(record["IsNeedCall"], 0);
    EXPECT_EQ(record["IsApply"], false);
    EXPECT_EQ(record["CollectType"], 0);
    EXPECT_EQ(record["IsAttention"], false);

    // Both calls are asserted because the marks read afterwards depend on them. ToCompanyId is the
    // CompanyId that the details gave above.
    ASSERT_EQ(status(seeker("CollectionJobs", {{"PositionManagementId", kPosition}})), "1");
    ASSERT_EQ(
        status(seeker("AddReceiveCV", {{"PositionManagementId", kPosition}, {"ToCompanyId", "561207"}})),
        "1");
    record = details();
    EXPECT_EQ(record["IsApply"], true);
    EXPECT_EQ(record["CollectType"], 1);
    // Marks are the caller's own.
    auto other = details(false);
    EXPECT_EQ(other["IsApply"], false);
    EXPECT_EQ(other["CollectType"], 0);

    EXPECT_EQ(status(seeker("GetPositionDetails", {{"PositionManagementId", "nope"}, {"IsAdd", "1"}})), "0");
    // Not signed in: refused.
    EXPECT_EQ(status(post("center", "MemberContacts/GetPositionDetails", kSeeker, "wrong",
                          {{"PositionManagementId", kPosition}})),
              "0");
}

TEST_F(PositionPagesBackendTest, AVoteOfOneKindTakesTheOtherBackAndAWithdrawalNeedsAVote) {
    // A comment the seeker never voted on: the demo comments are someone else's.
    auto added = seeker("AddPositionComment", {{"positionId", kPosition}, {"content", "请问包住吗？"}});
    ASSERT_EQ(status(added), "1");
    // The answer to an added comment carries the stored record, whose ID the votes below need.
    const auto mine = added["userInfo"].back();
    EXPECT_EQ(mine["Content"], "请问包住吗？");
    EXPECT_EQ(mine["UserId"], kSeeker);
    const std::string id = mine["ID"];
    // Fetches the comments again on each call, so it shows what the server has stored and not what
    // the vote answered. If the comment is missing, the empty list matches none of the steps.
    auto counts = [&] {
        for (const auto& comment : comments()) {
            if (comment["ID"] == id)
                return std::vector<nlohmann::json>{comment["IsLike"], comment["LikeCount"],
                                                   comment["IsTread"], comment["TreadCount"]};
        }
        return std::vector<nlohmann::json>{};
    };
    // The newest comes first.
    ASSERT_FALSE(comments().empty());
    EXPECT_EQ(comments().front()["ID"], id);

    struct Step {
        const char* type;
        const char* operateType;
        const char* status;
        std::vector<nlohmann::json> after;  // IsLike, LikeCount, IsTread, TreadCount
    };
    // The order matters, as each step starts from the counts the one before it left. The down vote
    // gives 0 up and 1 down, the up vote turns that into 1 and 0, and the withdrawal brings both
    // back to 0. An unknown type is refused and changes nothing.
    const Step steps[] = {
        {"1", "0", "0", {false, 0, false, 0}},  // nothing to withdraw
        {"2", "1", "1", {false, 0, true, 1}},
        {"1", "1", "1", {true, 1, false, 0}},  // up takes the down vote back
        {"1", "1", "1", {true, 1, false, 0}},  // setting it again changes nothing
        {"1", "0", "1", {false, 0, false, 0}},
        {"3", "1", "0", {false, 0, false, 0}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.type) + "/" + step.operateType);
        EXPECT_EQ(status(vote(id, step.type, step.operateType)), step.status);
        EXPECT_EQ(counts(), step.after);
    }
    EXPECT_EQ(status(vote("no-such-comment", "1", "1")), "0");
}

// Length is counted in UTF-16 units. The emoji takes two of them, so 70 make exactly 140, although
// they are only 70 characters and 280 bytes in UTF-8.
TEST_F(PositionPagesBackendTest, ACommentTakesOneTo140Units) {
    auto add = [&](const std::string& content) {
        return status(seeker("AddPositionComment", {{"positionId", kPosition}, {"content", content}}));
    };
    std::string text140;
    for (int i = 0; i < 70; ++i) text140 += "😀";
    EXPECT_EQ(add(text140), "1");
    // One more letter makes 141 units and is refused. Counting characters would give 71 and let it
    // through.
    EXPECT_EQ(add(text140 + "a"), "0");
    EXPECT_EQ(add(""), "0");
    EXPECT_EQ(status(seeker("AddPositionComment", {{"positionId", "nope"}, {"content", "好"}})), "0");
}

// Walks twelve neighbouring positions and sorts them by whether they answer with comments, without
// fixing which ones do.
TEST_F(PositionPagesBackendTest, SomePositionsStartWithDemoCommentsAndOthersWithout) {
    int with = 0;
    int without = 0;
    for (int id = 810001; id <= 810012; ++id) {
        auto answer = seeker("GetPositionCommentInfo", {{"positionId", std::to_string(id)}});
        if (status(answer) == "1") {
            ++with;
            for (const auto& comment : answer["userInfo"]) {
                EXPECT_FALSE(comment["Content"].get<std::string>().empty());
                // A time such as "2026-12-14 10:00:00" has 19 characters, so this catches a
                // missing part or added fractions.
                EXPECT_EQ(comment["CreateDateTime"].get<std::string>().size(), 19u);
            }
        } else {
            ++without;
            EXPECT_EQ(answer["message"], "暂无评论");
        }
    }
    // Both counts must be above zero, otherwise one branch of the loop would never have been
    // checked.
    EXPECT_GT(with, 0);
    EXPECT_GT(without, 0);
}

}  // namespace
}  // namespace sandbox
