// The public-service profile and its six rows: measuring, taps, the buttons that follow, enter
// and unfollow, and the push switch, against the sandbox as the signed-in demo seeker.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "im/client/VXPublicServiceProfile.h"
#include "im/client/VXPublicServiceWebViewController.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/services/VXPublicServiceChatViewController.h"
#include "im/kit/services/VXPublicServiceProfileActionCell.h"
#include "im/kit/services/VXPublicServiceProfileOwnerCell.h"
#include "im/kit/services/VXPublicServiceProfilePlainCell.h"
#include "im/kit/services/VXPublicServiceProfileRcvdMsgCell.h"
#include "im/kit/services/VXPublicServiceProfileTelCell.h"
#include "im/kit/services/VXPublicServiceProfileUrlCell.h"
#include "im/kit/services/VXPublicServiceProfileViewController.h"
#include "im/kit/services/VXPublicServiceProfileViewUrlDelegate.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableView.h"
#include "tests/im/kit/services/PublicServiceScreensFixture.h"

namespace {

using Profile = VXPublicServiceProfileViewController;
using ui::testing::Driver;

// Checks the profile's rows first alone and then as part of the whole screen. The row tests fill
// cells directly, read the measured frames, or put a cell in a bare window and tap it. The screen
// tests sign in with a list of followed services, push the profile over a root screen, and act
// through its buttons or its switch. They then wait for the HUD to go or the switch to be enabled
// again before comparing the rows, the navigation stack and what accounts_ holds. A loop that
// makes the server refuse a topic has it accepted again before its next turn.
constexpr double kWidth = 375;

// The links a row opened.
struct Links : VXPublicServiceProfileViewUrlDelegate {
    // Kept in call order with repeats, so a row that reported one tap twice would show two
    // entries.
    std::vector<std::string> opened;
    void gotoUrl(const std::string& url) override { opened.push_back(url); }
};

// --- The rows, at the screen's width

TEST(PublicServiceProfileRows, TitleAndTextRowsMeasureThemselves) {
    const std::string fiveLines(5 * 17, 'x');
    struct Case {
        const char* what;
        std::string title, text;
        bool owner;
    };
    // The first case makes the text the taller side, the other two make the title taller, so both
    // branches at the end of the loop are exercised.
    const std::vector<Case> cases = {
        {"plain, a one-line title and a long text", "功能介绍",
         "金价查询、回收门店和鉴定常识，一站了解。" +
             std::string("每周更新各地回收价格与门店地址，附鉴定常识问答与视频讲解。"
                         "会员可预约上门回收服务，并获取专属报价单与评估报告。"),
         false},
        {"plain, a two-line title and a one-line text", "主营业务与经营范围", "黄金", false},
        {"owner, a two-line title and a one-line text", "帐号主体名称全称", "金辉", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both kinds are read through the base cell and two labels, so one set of checks covers
        // them; only the setter calls differ.
        std::shared_ptr<VXPublicServiceProfileBaseCell> row;
        std::shared_ptr<ui::Label> title, text;
        if (c.owner) {
            auto owner = std::make_shared<VXPublicServiceProfileOwnerCell>();
            // No link and no delegate are needed, as this row is only measured. Nothing lays it
            // out afterwards, so the setter alone must leave the frames and the height ready to
            // read.
            owner->setTitleContentUrlDelegate(c.title, c.text, "", {});
            row = owner, title = owner->title(), text = owner->content();
        } else {
            auto plain = std::make_shared<VXPublicServiceProfilePlainCell>();
            plain->setTitleContent(c.title, c.text);
            row = plain, title = plain->title(), text = plain->content();
        }
        // The test never gives the row a frame, so the cell has to take the screen's width by
        // itself.
        EXPECT_EQ(row->frame().width(), kWidth);
        EXPECT_EQ(title->frame().origin, (ui::Point{16, 10}));
        EXPECT_EQ(text->frame().x(), 123);
        const double titleHeight = title->frame().height(), textHeight = text->frame().height();
        EXPECT_LE(title->frame().width(), 115);
        // The text column ends 28 short of the row, at 347 of 375. One more point is allowed for a
        // width rounded up, which leaves at most 225 for a text starting at 123.
        EXPECT_LE(text->frame().maxX(), kWidth - 28 + 1);
        // The label is sized to fit its text, rounded up; the row keeps the measured height.
        EXPECT_NEAR(row->cellHeight(), std::max(titleHeight, textHeight) + 18, 1);
        EXPECT_DOUBLE_EQ(row->frame().height(), row->cellHeight());
        // A text at least as tall as the title starts level with it; a shorter one is moved down
        // instead of staying at the top.
        if (textHeight >= titleHeight) {
            EXPECT_EQ(text->frame().y(), 10);
        } else {
            // Down to about the middle of the title.
            EXPECT_GT(text->frame().y(), 10);
            EXPECT_NEAR(text->frame().midY(), title->frame().midY(), 3);
        }
    }
}

TEST(PublicServiceProfileRows, TheNumberSitsRightUnlessTooWideAndTheOtherRowsHaveTheirHeights) {
    struct Case {
        double width;
        std::string number;
        bool right;
    };
    // A row too narrow for any number beside the title column has it under the title's start.
    for (const Case& c : {Case{kWidth, "400-820-8820", true}, Case{kWidth, std::string(80, '8'), true},
                          Case{120, "400-820-8820", false}}) {
        SCOPED_TRACE(c.number);
        VXPublicServiceProfileTelCell row;
        // The width is set before the content because the setter chooses the number's place from
        // it. The height can be 0, since the row measures its own.
        row.setFrame(ui::Rect::make(0, 0, c.width, 0));
        row.setTitleContent("客服电话", c.number);
        const ui::Rect number = row.content()->frame();
        if (c.right) {
            // For the 375 wide row this edge is 347. In the 120 wide row it would be 92, already
            // left of the x of 100 that the other branch expects.
            EXPECT_DOUBLE_EQ(number.maxX(), c.width - 28);
            EXPECT_EQ(number.y(), 10);
        } else {
            EXPECT_EQ(number.origin, (ui::Point{100, 8}));
        }
        // The height rule is the same for both placements: the taller label plus 18, even when the
        // number starts at 8 instead of 10.
        EXPECT_DOUBLE_EQ(row.cellHeight(), std::max(row.title()->frame().height(), number.height()) + 18);
    }

    VXPublicServiceProfileUrlCell link;
    link.setTitleUrlDelegate("查看历史消息", "", {});
    EXPECT_DOUBLE_EQ(link.cellHeight(), link.title()->frame().height() + 18);

    VXPublicServiceProfileRcvdMsgCell receive;
    receive.setTitleText("接收消息");
    // Either the title or the switch may be the taller part, and both the row's height and the
    // switch's middle follow from it. A tallest part of 30, for example, gives a row of 48 and a
    // middle at 25.
    const double tallest = std::max(receive.title()->frame().height(), ui::Switch::kSize.height);
    EXPECT_DOUBLE_EQ(receive.cellHeight(), tallest + 18);
    EXPECT_DOUBLE_EQ(receive.switcher()->frame().x(), kWidth - 18 - ui::Switch::kSize.width);
    EXPECT_DOUBLE_EQ(receive.switcher()->frame().midY(), 10 + tallest / 2);
    // A new row starts off; on the screen it turns on only once the stored push status has been
    // read.
    EXPECT_FALSE(receive.switcher()->isOn());

    VXPublicServiceProfileActionCell action;
    // No setter is called first, so the constructor alone must place the button. Margins of 8 on
    // both sides leave 359 of 375, and 10 above, 40 of button and 8 below add up to the 58 checked
    // next.
    EXPECT_EQ(action.button()->frame(), ui::Rect::make(8, 10, kWidth - 16, 40));
    EXPECT_DOUBLE_EQ(action.cellHeight(), 58);
}

// Rows on screen, tapped through the window.
class PublicServiceProfileRowTaps : public ::testing::Test {
  protected:
    void SetUp() override {
        window_->makeKeyAndVisible();
        ui::Application::shared().openedURLs();
    }
    void TearDown() override {
        // A failed ASSERT leaves the test body before its own removeFromSuperview, so rows still
        // in the window are taken out here.
        for (const auto& view : window_->subviews()) view->removeFromSuperview();
        driver_.settle();
    }
    void show(const std::shared_ptr<ui::View>& row) {
        // A measured height above 44 is kept and a smaller one is raised to 44, so even a row that
        // measured low leaves room for a tap.
        row->setFrame(ui::Rect::make(0, 100, kWidth, std::max(row->frame().height(), 44.0)));
        window_->addSubview(row);
        window_->layoutIfNeeded();
    }
    std::shared_ptr<ui::Window> window_ = std::make_shared<ui::Window>();
    Driver driver_;
};

TEST_F(PublicServiceProfileRowTaps, LinkRowsOpenTheirLinkOnceAndEmptyOnesNothing) {
    auto links = std::make_shared<Links>();
    struct Case {
        const char* what;
        // Each maker hides its row type behind a plain view, so the loop can show and tap both
        // kinds in the same way.
        std::function<std::shared_ptr<ui::View>(const std::string& url)> make;
    };
    const std::vector<Case> cases = {
        {"owner",
         [&](const std::string& url) {
             auto row = std::make_shared<VXPublicServiceProfileOwnerCell>();
             // Set again and again: one recogniser, one call per tap.
             for (int i = 0; i < 3; ++i) row->setTitleContentUrlDelegate("帐号主体", "金辉珠宝", url, links);
             return std::static_pointer_cast<ui::View>(row);
         }},
        {"history",
         [&](const std::string& url) {
             auto row = std::make_shared<VXPublicServiceProfileUrlCell>();
             for (int i = 0; i < 3; ++i) row->setTitleUrlDelegate("查看历史消息", url, links);
             return std::static_pointer_cast<ui::View>(row);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string url : {"http://127.0.0.1/mp/history", ""}) {
            links->opened.clear();
            auto row = c.make(url);
            show(row);
            // The tap has to land even for the empty link. Otherwise an empty list could mean a
            // missed row instead of a row that opened nothing.
            ASSERT_TRUE(driver_.tap(row));
            // The whole list is compared, so three calls of the setter followed by one tap must
            // still give exactly one entry.
            EXPECT_EQ(links->opened,
                      url.empty() ? std::vector<std::string>{} : std::vector<std::string>{url});
            // Each row is shown at the same place, so the old one has to go before the next is
            // tapped.
            row->removeFromSuperview();
        }
    }
}

// The number comes from the service: only its digits, "+", "-" and blanks reach the dialler.
TEST_F(PublicServiceProfileRowTaps, TheTelephoneRowDialsOnlyWhatANumberIsMadeOf) {
    struct Case {
        std::string number;
        // Without a value, the tap must open nothing at all.
        std::optional<std::string> dialled;
    };
    // The second number loses everything from the ampersand on, where no digit, sign or blank
    // occurs. The third has nothing left to dial, and the last consists only of permitted
    // characters but has no digit, which is not enough to dial.
    const std::vector<Case> cases = {
        {"400-820 8820", "telprompt://400-820 8820"},
        {"+86 755 1234&body=hi//evil.example", "telprompt://+86 755 1234"},
        {"客服热线", std::nullopt},
        {"- + -", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        auto& app = ui::Application::shared();
        // The list belongs to the shared application and may already hold addresses from earlier
        // cases, so only its growth during this tap is compared.
        const size_t before = app.openedURLs().size();
        auto row = std::make_shared<VXPublicServiceProfileTelCell>();
        row->setTitleContent("客服电话", c.number);
        show(row);
        ASSERT_TRUE(driver_.tap(row));
        if (c.dialled) {
            // Asserted, not just expected, because back() on an empty list is undefined.
            ASSERT_EQ(app.openedURLs().size(), before + 1);
            EXPECT_EQ(app.openedURLs().back(), *c.dialled);
        } else {
            EXPECT_EQ(app.openedURLs().size(), before);
        }
        row->removeFromSuperview();
    }
}

TEST_F(PublicServiceProfileRowTaps, TheButtonActsWhenTheFingerTouchesIt) {
    auto row = std::make_shared<VXPublicServiceProfileActionCell>();
    int pressed = 0;
    row->setOnClickEvent([&] { ++pressed; });
    row->setTitleTextAndBackgroundColor("关注", Profile::followColor());
    show(row);
    // The button's bounds are converted to window coordinates, which the finger uses. The row sits
    // at y 100 and the button at (8, 10) with size 359 by 40, so the press lands at (187.5, 130).
    const ui::Rect button = row->button()->convertRectToView(row->button()->bounds(), nullptr);
    const auto finger = driver_.pressAt({button.midX(), button.midY()});
    ASSERT_TRUE(finger.has_value());
    // The count is already 1 while the finger is still down and must stay 1 after the lift, so the
    // action belongs to the touch and is not repeated on release.
    EXPECT_EQ(pressed, 1);
    driver_.lift(*finger);
    EXPECT_EQ(pressed, 1);
}

// --- The screen

// Our own account with every optional field, as a host may hand it over.
std::shared_ptr<VXPublicServiceProfile> fullProfile(const std::string& id, bool followed, bool global) {
    auto profile = std::make_shared<VXPublicServiceProfile>();
    profile->publicServiceId = id;
    profile->publicServiceType = 8;
    profile->name = "中华珠宝";
    profile->introduction = "中华珠宝的介绍";
    profile->owner = "深圳金辉珠宝有限公司";
    profile->ownerUrl = "http://127.0.0.1:9/owner";
    profile->publicServiceTel = "400-820-8820";
    profile->scope = "黄金、钻石与翡翠的零售";
    profile->histroyMsgUrl = "http://127.0.0.1:9/history";
    // This is only what the account object claims; what the server holds comes from
    // signInFollowing. The tests keep the two in step by passing true for ps01 and false for ps02.
    profile->followed = followed;
    profile->global = global;
    return profile;
}

class PublicServiceProfileTest : public publicservicetest::PublicServiceScreensFixture {
  protected:
    // The profile on screen over a root screen and, when fromConversation, its conversation.
    std::shared_ptr<Profile> showProfile(std::shared_ptr<VXPublicServiceProfile> account,
                                         bool fromConversation) {
        // Each call begins with a new root, so the stack is root, then the conversation if asked
        // for, then the profile. A conversation is therefore at index 1.
        auto root = std::make_shared<ui::ViewController>();
        showInNavigation(root);
        if (fromConversation) {
            nav_->pushViewController(std::make_shared<VXPublicServiceChatViewController>(
                                         account->publicServiceType, account->publicServiceId.value_or("")),
                                     false);
        }
        auto profile = std::make_shared<Profile>();
        // The account is moved away here, so the conversation above, which needs its type and id,
        // must be built first. The account and the flag are both set before the push, so the
        // screen has them when it appears.
        profile->setServiceProfile(std::move(account));
        profile->fromConversation = fromConversation;
        nav_->pushViewController(profile, false);
        driver_.settle();
        return profile;
    }
    // "Title" rows of section 0 and button titles of section 1, as the table shows them.
    static std::vector<std::string> rowsOf(Profile& profile) {
        auto table = profile.tableView();
        std::vector<std::string> out;
        for (int section = 0; section < table->numberOfSections(); ++section) {
            for (int row = 0; row < table->numberOfRowsInSection(section); ++row) {
                // The cell is asked of the controller, not looked up among the visible ones, so
                // rows scrolled out of sight are listed too.
                auto cell =
                    profile.tableViewCellForRowAtIndexPath(*table, ui::IndexPath::forRow(row, section));
                // A cell of none of the six kinds adds nothing, so it shows up as a missing entry
                // in the comparison. The switch row also carries its state, which lets one list
                // check both its presence and its setting.
                if (auto plain = std::dynamic_pointer_cast<VXPublicServiceProfilePlainCell>(cell))
                    out.push_back(plain->title()->text());
                else if (auto owner = std::dynamic_pointer_cast<VXPublicServiceProfileOwnerCell>(cell))
                    out.push_back(owner->title()->text());
                else if (auto tel = std::dynamic_pointer_cast<VXPublicServiceProfileTelCell>(cell))
                    out.push_back(tel->title()->text());
                else if (auto receive = std::dynamic_pointer_cast<VXPublicServiceProfileRcvdMsgCell>(cell))
                    out.push_back(receive->title()->text() + (receive->switcher()->isOn() ? " on" : " off"));
                else if (auto link = std::dynamic_pointer_cast<VXPublicServiceProfileUrlCell>(cell))
                    out.push_back(link->title()->text());
                else if (auto action = std::dynamic_pointer_cast<VXPublicServiceProfileActionCell>(cell))
                    out.push_back("[" + action->button()->currentTitle().value_or("") + "]");
            }
        }
        return out;
    }
    // Expected titles come from the same lookup as the screen's, so the tests do not depend on the
    // language in use.
    static std::string text(const char* key) { return VXKitLocalizedString(key); }
    // Presses a button row by its title, as a finger does.
    bool press(const std::string& title) { return driver_.tapText(title); }
};

TEST_F(PublicServiceProfileTest, RowsAndButtonsFollowTheAccountsState) {
    // A fatal failure inside a helper only leaves that helper; this wrapper stops the test as
    // well, so nothing runs on a half finished sign-in.
    ASSERT_NO_FATAL_FAILURE(signInFollowing({"ps01"}));
    const std::string intro = text("Introduced"), owner = text("AccountType"), tel = text("ServicePhone"),
                      scope = text("BusinessScope"), receive = text("NewMessageNotification"),
                      history = text("ViewHistory"), enter = "[" + text("EnterOfficialAccount") + "]",
                      follow = "[" + text("Attention") + "]", unfollow = "[" + text("Unfollow") + "]";
    struct Case {
        const char* what;
        std::function<std::shared_ptr<VXPublicServiceProfile>()> account;
        std::vector<std::string> rows;
    };
    // The switch needs a followed account. Enter is there when the account is followed or global,
    // unfollow when it is followed and not global, and follow when it is neither.
    const std::vector<Case> cases = {
        {"followed, not global",
         [] { return fullProfile("ps01", true, false); },
         {intro, owner, tel, scope, receive + " on", history, enter, unfollow}},
        {"followed, global",
         [] { return fullProfile("ps01", true, true); },
         {intro, owner, tel, scope, receive + " on", history, enter}},
        {"not followed, global",
         [] { return fullProfile("ps02", false, true); },
         {intro, owner, tel, scope, history, enter}},
        {"not followed, not global",
         [] { return fullProfile("ps02", false, false); },
         {intro, owner, tel, scope, history, follow}},
        {"a scope without an introduction",
         [] {
             auto account = fullProfile("ps02", false, false);
             // The scope row goes together with the introduction: the account still has its scope
             // here, yet neither row is expected.
             account->introduction.reset();
             return account;
         },
         {owner, tel, history, follow}},
        {"nothing optional",
         [] {
             // With no optional field the first section has no rows, but the table must still
             // count two sections with their gaps.
             auto account = std::make_shared<VXPublicServiceProfile>();
             account->publicServiceId = "ps02";
             account->publicServiceType = 8;
             account->name = "工艺金饰";
             return account;
         },
         {follow}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto profile = showProfile(c.account(), false);
        driver_.settle();
        EXPECT_EQ(rowsOf(*profile), c.rows);
        auto table = profile->tableView();
        EXPECT_EQ(table->numberOfSections(), 2);
        for (int section = 0; section < 2; ++section) {
            EXPECT_DOUBLE_EQ(table->rectForHeaderInSection(section).height(), Profile::kSectionGap);
            for (int row = 0; row < table->numberOfRowsInSection(section); ++row)
                EXPECT_GE(table->rectForRowAtIndexPath(ui::IndexPath::forRow(row, section)).height(), 44);
        }
        EXPECT_EQ(profile->title(), profile->serviceProfile()->name);
        EXPECT_EQ(profile->tableView()->tableHeaderView()->frame(), ui::Rect::make(0, 0, kWidth, 92));
        const std::string id = profile->serviceProfile()->publicServiceId.value_or("");
        EXPECT_EQ(profile->numberLabel()->text(), VXKitLocalizedFormat("PublicNum", id));
        // Comparing with the formatted text alone would also pass if the format dropped its
        // argument on both sides, so the id itself is looked for too.
        EXPECT_NE(profile->numberLabel()->text().find(id), std::string::npos);
        // Built in their constructors, the buttons are on screen and reachable.
        EXPECT_TRUE(Driver::isVisible(*profile->actionCell()->button()));
    }
}

TEST_F(PublicServiceProfileTest, FollowingAddsTheSwitchWithTheStoredStatusAndUnfollowingFromASearchRebuilds) {
    ASSERT_NO_FATAL_FAILURE(signInFollowing({"ps01"}));
    auto profile = showProfile(fullProfile("ps02", false, false), false);
    // Pressed: the HUD shows until the library answers.
    ASSERT_EQ(profile->actionCell()->button()->currentTitle(), text("Attention"));
    // Calling the handler directly leaves no driver step between the press and the reading of the
    // HUD, so the waiting state can be seen.
    profile->actionCell()->onButtonPushDown();
    EXPECT_EQ(driver_.hudTexts(), (std::vector<std::string>{text("Wait")}));
    ASSERT_NO_FATAL_FAILURE(waitForHudGone());
    // The follow is checked on the server and in the screen's own account object, as either could
    // change without the other.
    EXPECT_TRUE(accounts_.followedBy(clienttest::kUser).count("ps02"));
    EXPECT_TRUE(profile->serviceProfile()->isFollowed());
    const std::string intro = text("Introduced"), owner = text("AccountType"), tel = text("ServicePhone"),
                      scope = text("BusinessScope"), history = text("ViewHistory");
    // The switch row is awaited separately, since the HUD going away does not by itself show that
    // the row has been built. Each poll lets the interface run for a moment.
    ASSERT_TRUE(kqx::testing::waitFor([&] {
        driver_.settle(0.05);
        return profile->rcvdMsgCell() != nullptr;
    }));
    EXPECT_EQ(rowsOf(*profile), (std::vector<std::string>{
                                    intro, owner, tel, scope, text("NewMessageNotification") + " on", history,
                                    "[" + text("EnterOfficialAccount") + "]", "[" + text("Unfollow") + "]"}));

    // Opened from a search: unfollowing rebuilds the screen in place.
    ASSERT_TRUE(press(text("Unfollow")));
    ASSERT_NO_FATAL_FAILURE(waitForHudGone());
    EXPECT_FALSE(accounts_.followedBy(clienttest::kUser).count("ps02"));
    // The same controller must remain on top: the rows change inside it, with no pop and no new
    // screen.
    EXPECT_EQ(nav_->topViewController(), profile);
    EXPECT_EQ(rowsOf(*profile),
              (std::vector<std::string>{intro, owner, tel, scope, history, "[" + text("Attention") + "]"}));
    // The cell has to be dropped along with its row, because its presence is what the wait above
    // takes as the sign of a followed account.
    EXPECT_EQ(profile->rcvdMsgCell(), nullptr);
}

TEST_F(PublicServiceProfileTest,
       EnteringPopsBackToTheConversationOrPushesOneAndUnfollowingThereGoesToTheRoot) {
    ASSERT_NO_FATAL_FAILURE(signInFollowing({"ps01"}));
    // From a search: a new conversation screen.
    auto searched = showProfile(fullProfile("ps01", true, false), false);
    ASSERT_TRUE(press(text("EnterOfficialAccount")));
    driver_.settle();
    auto chat = std::dynamic_pointer_cast<VXPublicServiceChatViewController>(nav_->topViewController());
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->targetId(), "ps01");
    EXPECT_EQ(chat->conversationType(), 8u);
    // Root, profile and the new conversation: the profile stays below, so going back returns to
    // it.
    EXPECT_EQ(nav_->viewControllers().size(), 3u);

    // From the conversation: back to it.
    auto opened = showProfile(fullProfile("ps01", true, false), true);
    // Remembered before the press so that the comparison is by object: a second conversation
    // screen for the same account would not pass.
    auto conversation = nav_->viewControllers()[1];
    ASSERT_TRUE(press(text("EnterOfficialAccount")));
    driver_.settle();
    EXPECT_EQ(nav_->topViewController(), conversation);

    // Unfollowed from there: the conversation has nothing to show, so to the root.
    opened = showProfile(fullProfile("ps01", true, false), true);
    ASSERT_TRUE(press(text("Unfollow")));
    ASSERT_NO_FATAL_FAILURE(waitForHudGone());
    // Three screens were on the stack, so both the profile and the conversation have been popped.
    EXPECT_EQ(nav_->viewControllers().size(), 1u);
    EXPECT_FALSE(accounts_.followedBy(clienttest::kUser).count("ps01"));
}

// A failed follow or unfollow, or an account the library cannot follow, only hides the HUD.
TEST_F(PublicServiceProfileTest, AFailedCallOnlyHidesTheHud) {
    ASSERT_NO_FATAL_FAILURE(signInFollowing({"ps01"}));
    struct Case {
        const char* what;
        const char* refusedTopic;  // none: the account has no id
        std::shared_ptr<VXPublicServiceProfile> account;
        const char* button;
    };
    auto withoutId = fullProfile("", false, false);
    // An empty string would still count as an id that is present; reset makes it truly absent.
    withoutId->publicServiceId.reset();
    const std::vector<Case> cases = {
        {"follow refused", "mpFollow", fullProfile("ps02", false, false), "Attention"},
        {"unfollow refused", "mpUnFollow", fullProfile("ps01", true, false), "Unfollow"},
        {"no id", nullptr, withoutId, "Attention"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.refusedTopic) accounts_.refuse(c.refusedTopic);
        auto profile = showProfile(c.account, false);
        const auto before = rowsOf(*profile);
        // Read before the press, because the screen works on this same account object and a
        // wrongly applied change would show in both places.
        const bool followed = c.account->isFollowed();
        ASSERT_TRUE(press(text(c.button)));
        ASSERT_NO_FATAL_FAILURE(waitForHudGone());
        EXPECT_EQ(rowsOf(*profile), before);
        EXPECT_EQ(profile->serviceProfile()->isFollowed(), followed);
        EXPECT_EQ(nav_->topViewController(), profile);
        if (c.refusedTopic) accounts_.accept(c.refusedTopic);
    }
    // Checked once after all three cases: the refused follow added nothing, the refused unfollow
    // removed nothing, and the account without an id left no trace.
    EXPECT_EQ(accounts_.followedBy(clienttest::kUser), (std::set<std::string>{"ps01"}));
}

// The switch never shows a setting the library did not make.
TEST_F(PublicServiceProfileTest, TheSwitchGoesBackWhenThePushSettingIsRefused) {
    ASSERT_NO_FATAL_FAILURE(signInFollowing({"ps01"}));
    struct Case {
        const char* what;
        bool refused;
        bool shown;    // after the answer
        bool blocked;  // on the server
    };
    // The order matters. The refused case leaves push on, while the made one leaves ps01 blocked;
    // run first, that would keep the next case waiting for a switch that never turns on. The check
    // after the loop also relies on the block being left in place.
    const std::vector<Case> cases = {
        {"refused", true, true, false},
        {"made", false, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.refused) accounts_.refuse("blkPPush");
        auto profile = showProfile(fullProfile("ps01", true, false), false);
        auto row = profile->rcvdMsgCell();
        ASSERT_NE(row, nullptr);
        // The stored status arrives after the row is built. Flipping before it has turned the
        // switch on would leave nothing to turn off, and a late status could overwrite the flip.
        ASSERT_TRUE(kqx::testing::waitFor([&] {
            driver_.settle(0.05);
            return row->switcher()->isOn();
        }));
        // Flipped off as a tap does (the tap itself is the switch's own business).
        row->switcher()->setOn(false);
        row->switcher()->sendActionsForControlEvents(ui::ControlEventValueChanged);
        EXPECT_FALSE(row->switcher()->isOn());
        // One request at a time.
        EXPECT_FALSE(row->switcher()->isEnabled());
        // The switch being enabled again is the sign that the answer has come, for a refusal as
        // well as for a success, so its position is read only after that.
        ASSERT_TRUE(kqx::testing::waitFor([&] {
            driver_.settle(0.05);
            return row->switcher()->isEnabled();
        }));
        EXPECT_EQ(row->switcher()->isOn(), c.shown);
        // The server keeps the opposite of what the switch shows: on means not blocked, off means
        // blocked.
        EXPECT_EQ(accounts_.pushBlocked(clienttest::kUser, false, "ps01"), c.blocked);
        if (c.refused) accounts_.accept("blkPPush");
    }
    // Opened again, the row shows the status the library keeps.
    auto again = showProfile(fullProfile("ps01", true, false), false);
    ASSERT_NE(again->rcvdMsgCell(), nullptr);
    EXPECT_FALSE(again->rcvdMsgCell()->switcher()->isOn());
}

// Only web pages open from the account's links; they carry the script bridge.
TEST_F(PublicServiceProfileTest, OnlyWebLinksOpenAPage) {
    ASSERT_NO_FATAL_FAILURE(signInFollowing({"ps01"}));
    struct Case {
        const char* ownerUrl;
        bool opens;
    };
    for (const Case& c : {Case{"javascript:alert(document.cookie)", false}, Case{"file:///etc/passwd", false},
                          Case{"https://127.0.0.1:9/owner", true}}) {
        SCOPED_TRACE(c.ownerUrl);
        auto account = fullProfile("ps01", true, false);
        // Replaced before the screen is built, so the owner row is set up with this link from the
        // start.
        account->ownerUrl = c.ownerUrl;
        auto profile = showProfile(account, false);
        ASSERT_TRUE(driver_.tapText(account->owner.value()));
        driver_.settle();
        // The cast gives null when the top screen is anything but the web page, so a link that was
        // not opened, with the profile still on top, counts as no page.
        auto page = std::dynamic_pointer_cast<VXPublicServiceWebViewController>(nav_->topViewController());
        EXPECT_EQ(page != nullptr, c.opens);
        if (page) EXPECT_EQ(page->url(), c.ownerUrl);
    }
}

}  // namespace
