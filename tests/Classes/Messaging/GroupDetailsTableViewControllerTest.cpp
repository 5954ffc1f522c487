// A group's details page against the demo backend on loopback: what the owner and a member see
// and may do, its rows, saving, the portrait upload, leaving, dissolving and reporting.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/widgets/KQPhotoChooser.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Messaging/GroupDetailsTableViewController.h"
#include "Classes/Messaging/GroupMemberCollectionViewController.h"
#include "Classes/Messaging/PersonalDetailsPageViewController.h"
#include "Classes/Messaging/TypeTableViewController.h"
#include "im/kit/core/VXGroupCache.h"
#include "platform/net/HttpEngine.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "tests/Classes/Messaging/MessagingScreensFixture.h"
#include "tests/support/ScannerTesting.h"

namespace kqx::testing {
namespace {

// The backend method a portrait upload goes to. It is shared by the upload tests, which wait for
// it, refuse it or count it, and by pickPortrait, which waits until such a request has left.
constexpr const char* kUpload = "UpdateHeadPortraitV2";
// The seeker owns "800002" (with 238601) and is a member of "800001", owned by the demo company.
constexpr const char* kOthersGroup = "800001";

using Page = GroupDetailsTableViewController;

// Holds the screens in the order a user reaches them: root at the bottom, a plain screen in the
// place of the conversation, then the page that open pushes. Both open and back change this stack,
// so a test that opens the page several times has to return to the conversation between rounds.
class GroupDetailsTest : public MessagingScreensTest {
  protected:
    void SetUp() override {
        MessagingScreensTest::SetUp();
        signInAsSeeker();
        // Kept so the tests on leaving and dissolving can tell a return to the bottom of the stack
        // from a single step back to the conversation.
        root = show(std::make_shared<ui::ViewController>());
        // The group conversation the page is opened from.
        push(std::make_shared<ui::ViewController>());
    }
    void TearDown() override {
        // Waits for running transfers first, so that the base class does not take down its part of
        // the fixture under a transfer still in progress.
        ASSERT_TRUE(waitFor([] { return net::HttpEngine::shared().transfersUnderWay() == 0; }));
        MessagingScreensTest::TearDown();
    }

    // Makes a new page each time and replaces the one in the page field, which the other helpers
    // read. The group and the purview are set before the push, because showing the page starts its
    // load. A purview of nullopt stands for an opener who passes none. Checks are EXPECT here,
    // since gtest's ASSERT macros need a function returning void.
    std::shared_ptr<Page> open(const std::string& groupId, std::optional<std::string> purview) {
        page = chatSceneAs<Page>("GroupDetailsTableViewController");
        EXPECT_NE(page, nullptr);
        page->ID = groupId;
        page->purview = std::move(purview);
        push(page);
        EXPECT_TRUE(allAnswersLanded());
        driver.settle();
        return page;
    }
    std::shared_ptr<ui::ViewController> topScreen() {
        return driver.navigationController()->topViewController();
    }
    std::shared_ptr<ui::BarButtonItem> saveItem() { return page->navigationItem().rightBarButtonItem(); }
    // Counts the preview buttons that are not hidden. Slots are hidden rather than removed, so the
    // size of memberImgBtn says nothing about how many members show.
    std::size_t visibleSlots() {
        std::size_t shown = 0;
        for (const auto& slot : page->memberImgBtn())
            if (!slot->isHidden()) ++shown;
        return shown;
    }
    // Answers the details with the demo group's fields and this many members.
    void answerMembers(int howMany) {
        // The handler keeps howMany by value, as it runs long after this call has returned. It
        // stays in force until another answer is set, so a test calls this before the load that
        // should see it.
        backend->handle("VexaroContacts", "GetChatGroupInfo", [howMany](const sandbox::BackendRequest&) {
            nlohmann::json items = nlohmann::json::array();
            // Members are numbered from 880300, so two members are 880300 and 880301. With howMany
            // at 0 the loop adds nothing and GroupItems stays an empty array, not null.
            for (int i = 0; i < howMany; ++i)
                items.push_back({{"UserId", std::to_string(880300 + i)}, {"Path", ""}});
            return sandbox::envelope("1", "",
                                     nlohmann::json::array({{{"GroupId", "800002"},
                                                             {"GroupName", "翡翠鉴赏小组"},
                                                             {"ItemCount", std::to_string(howMany)},
                                                             {"TotalCount", "50"},
                                                             {"GroupItems", items}}}));
        });
    }
    // The owner's page of the own group after its load was refused ("该群组不存在") or lost.
    void openAfterABadLoad(bool refused) {
        // The bad answer has to be in place before open, which starts the load and waits for it to
        // end.
        if (refused)
            refuse("VexaroContacts", "GetChatGroupInfo", "该群组不存在");
        else
            failToAnswer("VexaroContacts", "GetChatGroupInfo");
        open(kOwnGroup, "100");
    }
    // Stops with false at the first step that does not happen, so the caller's ASSERT ends the
    // test. Waiting for the exact question also tells the two alerts apart: the same button asks
    // about quitting or about dissolving, depending on the purview.
    bool confirmOut(const std::string& question, const std::string& button) {
        if (!driver.tap(page->outBtn()) || !waitForAlert(question)) return false;
        if (!driver.pressAlertButton(button)) return false;
        // Lets the alert go away before the caller looks at the top screen or the requests.
        driver.settle();
        return true;
    }
    // Opens the portrait sheet and the library picker, then picks the photo; the upload has
    // left when this returns. A refusal or failure says hud.
    void pickPortrait(const std::string& photo, const std::optional<std::string>& hud = std::nullopt) {
        // Goes through the real controls, from the button to the sheet to the library, so the
        // photo must have been added to the library under this name beforehand. The page has to be
        // open as the owner, as the sheet does not come up for others.
        ASSERT_TRUE(driver.tap(page->HeadImgBtn()));
        driver.settle(0.5);
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel("choosePhoto", true)));
        driver.settle(1);
        ASSERT_TRUE(driver.tap(driver.findByAccessibilityLabel(photo, true)));
        ASSERT_TRUE(waitForRequest(kUpload));
        if (hud) EXPECT_TRUE(waitForHud(*hud));
        ASSERT_TRUE(waitFor([] { return net::HttpEngine::shared().transfersUnderWay() == 0; }));
        ASSERT_TRUE(allAnswersLanded());
        // The picker is gone.
        driver.settle(1);
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<Page> page;
};

TEST_F(GroupDetailsTest, TheGroupIsShownAsLoaded) {
    open(kOwnGroup, "100");
    auto sent = backend->lastRequest("GetChatGroupInfo");
    ASSERT_TRUE(sent);
    // Compares the complete list of names, so a header that is added, missing or out of order
    // fails the test.
    EXPECT_EQ(headerNames(*sent), (std::vector<std::string>{"userId", "userPwd", "groupId"}));
    EXPECT_EQ(sent->value("groupId"), kOwnGroup);
    EXPECT_EQ(page->title(), "群详情");
    EXPECT_EQ(page->nameText()->text(), "翡翠鉴赏小组");
    EXPECT_EQ(page->IDText()->text(), kOwnGroup);
    EXPECT_EQ(page->typeText()->text(), "玉石翡翠");
    // The label joins the answer's ItemCount and TotalCount, here 2 members of at most 50.
    EXPECT_EQ(page->countLab()->text(), "2/50");
    EXPECT_EQ(page->dateLab()->text(), "2026-11-20 19:30:00");
    // The test's own account of the seeker.
    EXPECT_EQ(page->createLab()->text(), std::string("demo ") + kSeekerId);
    // The creator's id is kept apart from the name in the label, because the member grid and the
    // creator row need the id.
    EXPECT_EQ(page->createID, kSeekerId);
    EXPECT_EQ(page->infoText()->text(), "一起看料、聊种水，交流翡翠鉴定与镶嵌的经验。");
    EXPECT_EQ(page->groupModel().GroupId, kOwnGroup);
    EXPECT_EQ(page->groupModel().Purview, "100");
    // The members' portraits and the creator's arrive from the demo's web files in place of the
    // default portrait, which shows while they load.
    EXPECT_EQ(visibleSlots(), 2u);
    // While a load runs the default portrait is on show, so the comparison below means something
    // only once no load is left.
    ASSERT_TRUE(waitFor([] { return ui::ImageLoader::shared().runningLoads() == 0; }));
    const auto placeholder = KQLoadeRemoteImage::defaultPortrait();
    // Images are compared by pointer: a loaded portrait is another object than the shared
    // placeholder, whatever its pixels are.
    for (const auto& image :
         {page->memberImgBtn()[0]->imageForState(ui::ControlStateNormal), page->createImgView()->image()}) {
        EXPECT_NE(image, nullptr);
        EXPECT_NE(image, placeholder);
    }
    EXPECT_FALSE(page->memberImgBtn()[0]->isUserInteractionEnabled()) << "a tap goes to the row";
}

// 翡翠鉴赏小组 has no picture of its own: its head was a blank disc. It shows the group
// placeholder, its members without portraits the default portrait.
TEST_F(GroupDetailsTest, AGroupWithoutAPictureShowsTheGroupPlaceholderItsMembersThePersonOne) {
    // This answer carries an empty Path for each member and no GroupHeadPath at all, so it covers
    // both an empty and an absent picture address.
    answerMembers(2);
    open(kOwnGroup, "100");
    ASSERT_TRUE(waitFor([] { return ui::ImageLoader::shared().runningLoads() == 0; }));
    EXPECT_EQ(page->HeadImgBtn()->imageForState(ui::ControlStateNormal),
              ui::Image::named(KQLoadeRemoteImage::kDefaultGroupPortrait));
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(page->memberImgBtn()[i]->imageForState(ui::ControlStateNormal),
                  KQLoadeRemoteImage::defaultPortrait());
}

// Walks one page per standing and checks the same controls each time, so each check states both
// what the owner gets and what the others are denied. Only "100" makes an owner here; "0" and a
// missing purview give the same restricted page.
TEST_F(GroupDetailsTest, OnlyTheOwnerMayEditTheOthersOnlyLeave) {
    const struct {
        const char* name;
        const char* groupId;
        std::optional<std::string> purview;
        bool owner;
    } cases[] = {{"owner", kOwnGroup, "100", true},
                 {"member", kOthersGroup, "0", false},
                 {"no standing", kOthersGroup, std::nullopt, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.groupId, c.purview);
        EXPECT_EQ(page->outBtn()->currentTitle(), c.owner ? "解散该群" : "退出该群");
        auto save = saveItem();
        EXPECT_EQ(save != nullptr, c.owner);
        if (save) EXPECT_EQ(save->title, "保存");
        EXPECT_EQ(page->nameText()->isEnabled(), c.owner);
        EXPECT_EQ(page->typeText()->isEnabled(), c.owner);
        EXPECT_EQ(page->infoText()->isEditable(), c.owner);
        EXPECT_EQ(page->typeCell()->isUserInteractionEnabled(), c.owner);
        EXPECT_EQ(page->typeCell()->accessoryType() == ui::TableViewCellAccessoryType::DisclosureIndicator,
                  c.owner);
        // The group's number is fixed for the owner too, unlike the three fields above.
        EXPECT_FALSE(page->IDText()->isEnabled());

        // The portrait opens the source sheet for the owner only; the class row only for the owner.
        ASSERT_TRUE(driver.tap(page->HeadImgBtn()));
        driver.settle(0.5);
        // The tap itself succeeds for members as well, since the button stays active. What differs
        // is that no chooser is made for them.
        EXPECT_EQ(page->photoChooser() != nullptr, c.owner);
        EXPECT_EQ(driver.findByAccessibilityLabel("choosePhoto", true) != nullptr, c.owner);
        // An open sheet would lie over the table and take the next tap, so it is closed before the
        // class row is tried.
        if (auto chooser = page->photoChooser()) {
            chooser->close();
            driver.settle(0.5);
        }
        // The result is not asserted, because for members the cell has its interaction turned off
        // and the tap may find nothing to hit.
        driver.tap(page->typeCell());
        driver.settle(0.5);
        EXPECT_EQ(std::dynamic_pointer_cast<TypeTableViewController>(topScreen()) != nullptr, c.owner);
        // For the owner this drops the class chooser; for the others the page is already on top
        // and nothing changes. The second pop then removes the page itself, so the next case opens
        // from the conversation again.
        driver.navigationController()->popToViewController(page, false);
        driver.navigationController()->popViewControllerAnimated(false);
        driver.settle();
    }
}

TEST_F(GroupDetailsTest, RowsOpenTheMembersTheClassChooserAndTheCreator) {
    // Owner's purview on a group created by someone else: the class row is active, and the
    // creator's id differs from the signed-in user's, so handing on the wrong one of the two would
    // show.
    open(kOthersGroup, "100");
    ASSERT_TRUE(driver.selectRow(page->tableView(), 0, Page::kMembersRow));
    auto grid = std::dynamic_pointer_cast<GroupMemberCollectionViewController>(topScreen());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->ID, kOthersGroup);
    EXPECT_EQ(grid->createID, kCompanyId);
    EXPECT_EQ(grid->purview, std::optional<std::string>("100"));
    // The grid holds the page weakly, so it does not keep the page alive.
    EXPECT_EQ(grid->superViewController.lock(), page);
    back();

    ASSERT_TRUE(driver.selectRow(page->tableView(), 0, Page::kTypeRow));
    auto chooser = std::dynamic_pointer_cast<TypeTableViewController>(topScreen());
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->title(), "群类别");
    // The page registers itself as the chooser's delegate, so the pointer is compared as that base
    // type. The class picked below comes back to the type field without the page being loaded
    // again.
    EXPECT_EQ(chooser->delegate.lock().get(), static_cast<TypeTableViewDelegate*>(page.get()));
    ASSERT_TRUE(allAnswersLanded());
    ASSERT_FALSE(chooser->types().empty());
    // Copied before the row is selected, because selecting it closes the chooser. Each class has
    // one row, so the last class sits at row size minus one.
    const std::string chosen = chooser->types().back().value("Name", "");
    ASSERT_TRUE(driver.selectRow(chooser->tableView(), 0, static_cast<int>(chooser->types().size()) - 1));
    driver.settle();
    EXPECT_EQ(topScreen(), page);
    EXPECT_EQ(page->typeText()->text(), chosen);

    ASSERT_TRUE(driver.selectRow(page->tableView(), 0, Page::kCreatorRow));
    auto details = std::dynamic_pointer_cast<PersonalDetailsPageViewController>(topScreen());
    ASSERT_NE(details, nullptr);
    // The person's page is told where the user was met, so that a report made from there can name
    // the group. The source value "1" is the same one the group's own report sends.
    EXPECT_EQ(details->clientUserId, std::optional<std::string>(kCompanyId));
    EXPECT_EQ(details->model().userId, std::optional<std::string>(kCompanyId));
    EXPECT_EQ(details->model().reportFrom, std::optional<std::string>("1"));
    EXPECT_EQ(details->model().groupOrRoomId, std::optional<std::string>(kOthersGroup));
    EXPECT_EQ(details->model().reportInfo, std::optional<std::string>(""));
}

TEST_F(GroupDetailsTest, PreviewsFillTheSlotsInOrderAndNoMore) {
    // The counts run from no members to more members than the slots take. With 2 members, slots 0
    // and 1 show and slot 2 onward is hidden; with 7, the count is capped at kPreviewSlots and no
    // slot is hidden.
    for (int members : {0, 2, 5, 7}) {
        SCOPED_TRACE(members);
        answerMembers(members);
        open(kOwnGroup, "100");
        EXPECT_EQ(visibleSlots(), std::min<std::size_t>(members, Page::kPreviewSlots));
        for (std::size_t i = 0; i < page->memberImgBtn().size(); ++i)
            EXPECT_EQ(page->memberImgBtn()[i]->isHidden(), static_cast<int>(i) >= members) << i;
        back();
    }
}

// A bad load is silent: the fields stay empty, no slot shows, and neither the service's reason nor
// the network notice appears. Both texts are checked in both rounds.
TEST_F(GroupDetailsTest, ARefusedOrFailedLoadLeavesThePageAsItWas) {
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "failed");
        openAfterABadLoad(refused);
        EXPECT_EQ(page->nameText()->text(), "");
        EXPECT_EQ(visibleSlots(), 0u);
        EXPECT_FALSE(hudShows("该群组不存在"));
        EXPECT_FALSE(hudShows(KQProgressHUD::kNotNetWorkText));
        back();
    }
}

// A save after a refused or failed load used to send the empty fields, which the backend takes
// as the group's new name, class and introduction for every member.
TEST_F(GroupDetailsTest, SavingSendsNothingUntilALoadWasAccepted) {
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "failed");
        openAfterABadLoad(refused);
        // An edit by the user does not unlock the save; only an accepted load does.
        page->infoText()->setText("只改了简介");
        saveItem()->press();
        ASSERT_TRUE(allAnswersLanded());
        // Read after outstanding answers have landed, so that a request sent by the press would
        // already be counted.
        EXPECT_EQ(requestCount("RefreshVexaroGroup"), 0u);

        // Once the group came, the save sends what the page shows.
        answerAsDemo();
        // Loads again on the same page object, which shows that the block is lifted by a later
        // good load and does not need the page to be reopened.
        page->loadData();
        ASSERT_TRUE(allAnswersLanded());
        saveItem()->press();
        ASSERT_TRUE(waitForHud(Page::kDoneText));
        ASSERT_TRUE(allAnswersLanded());
        auto sent = backend->lastRequest("RefreshVexaroGroup");
        ASSERT_TRUE(sent);
        EXPECT_EQ(sent->value("newGroupName"), "翡翠鉴赏小组");
        EXPECT_EQ(sent->value("category"), "玉石翡翠");
        // Without this the save of the first round would still be counted, and the check for zero
        // requests would fail in the second round.
        backend->clearRequests();
        back();
    }
}

// An emptied name is sent as it is and, once taken, is the group's name in both caches.
TEST_F(GroupDetailsTest, SavingSendsTheFieldsAsTheyStandAndRefreshesTheCaches) {
    open(kOwnGroup, "100");
    page->nameText()->setText("");
    // Calls the method directly instead of going through the class chooser, whose way back to the
    // page is covered by the test on rows.
    page->returnTypeName("黄金首饰");
    page->infoText()->setText("新的简介");

    refuse("VexaroContacts", "RefreshVexaroGroup", "服务器繁忙");
    saveItem()->press();
    EXPECT_TRUE(waitForHud("服务器繁忙"));
    ASSERT_TRUE(allAnswersLanded());
    // Nothing is cached at this point, which shows two things: a refused save writes nothing, and
    // loading the details alone does not fill this cache either.
    EXPECT_FALSE(ChatDataSource::shareInstance().cachedGroup(kOwnGroup).has_value());
    EXPECT_EQ(page->nameText()->text(), "") << "the edits stay";

    answerAsDemo();
    // Pressed again without touching the fields, so the request checked below proves that the
    // refused edits were kept and not just displayed.
    saveItem()->press();
    EXPECT_TRUE(waitForHud(Page::kDoneText));
    ASSERT_TRUE(allAnswersLanded());
    auto sent = backend->lastRequest("RefreshVexaroGroup");
    ASSERT_TRUE(sent);
    EXPECT_EQ(headerNames(*sent),
              (std::vector<std::string>{"userId", "userPwd", "groupId", "newGroupName", "category", "info"}));
    EXPECT_EQ(sent->value("groupId"), kOwnGroup);
    EXPECT_EQ(sent->value("newGroupName"), "");
    EXPECT_EQ(sent->value("category"), "黄金首饰");
    EXPECT_EQ(sent->value("info"), "新的简介");

    // An accepted save writes to two separate stores, the app's own group records and the kit's
    // cache. Both have to follow, or screens reading one of them would go on showing the former
    // name.
    const auto cached = ChatDataSource::shareInstance().cachedGroup(kOwnGroup);
    ASSERT_TRUE(cached.has_value());
    EXPECT_EQ(cached->GroupName, "");
    EXPECT_EQ(cached->Category, "黄金首饰");
    EXPECT_EQ(cached->Info, "新的简介");
    // The entry must exist and hold an empty name; a missing entry would be a different result
    // from a group whose name was emptied.
    auto kit = VXGroupCache::shareInstace().getGroupByGroupId(kOwnGroup);
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->groupName, "");
}

TEST_F(GroupDetailsTest, APickedPortraitIsUploadedAsA150SquareJpegAndReachesTheKitsCache) {
    // A photo that is not square, so the test also sees what happens to its longer side: 600 by
    // 400 shows as a 400 square on the button and is sent as 150 by 150.
    ASSERT_TRUE(
        addLibraryPhoto("wide.png", ui::Image::withColor(ui::Color::rgb255(30, 160, 90), {600, 400})));
    open(kOwnGroup, "100");
    pickPortrait("wide.png");
    EXPECT_EQ(page->presentedViewController(), nullptr);

    auto sent = backend->lastRequest(kUpload);
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->controller, "VexaroContacts");
    EXPECT_EQ(headerNames(*sent), (std::vector<std::string>{"userId", "userPwd", "groupId"}));
    EXPECT_EQ(sent->value("groupId"), kOwnGroup);
    ASSERT_EQ(sent->files.size(), 1u);
    const auto& part = sent->files.front();
    EXPECT_EQ(part.name, "image");
    // The whole name has to match, "icon" and exactly 14 digits, so a file extension would fail.
    // The type is carried by the content type alone.
    EXPECT_TRUE(std::regex_match(part.filename, std::regex(R"(icon\d{14})"))) << part.filename;
    EXPECT_EQ(part.contentType, "image/jpeg");
    // Decoding the sent bytes proves that they are a complete image, which the declared content
    // type does not.
    auto jpeg = ui::Image::withData(part.content);
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(jpeg->pixelWidth(), 150);
    EXPECT_EQ(jpeg->pixelHeight(), 150);

    // An absent path becomes an empty string, which then fails the prefix check below with a
    // readable message instead of throwing.
    const auto address = page->groupModel().GroupHeadPath.value_or("");
    EXPECT_EQ(address.rfind("http://", 0), 0u) << address;
    auto kit = VXGroupCache::shareInstace().getGroupByGroupId(kOwnGroup);
    ASSERT_NE(kit, nullptr);
    // The cache entry carries the name along with the new address, so a changed portrait does not
    // cost the group its name there.
    EXPECT_EQ(kit->portraitUri, address);
    EXPECT_EQ(kit->groupName, "翡翠鉴赏小组");
    // The button shows the picked square.
    auto shown = page->HeadImgBtn()->imageForState(ui::ControlStateNormal);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->pixelWidth(), 400);
}

// A refused or failed upload puts the former portrait back on the button, says why and leaves
// the caches alone.
TEST_F(GroupDetailsTest, ARefusedOrFailedUploadBringsTheFormerPortraitBack) {
    ASSERT_TRUE(addLibraryPhoto("one.png", ui::Image::withColor(ui::Color::white(), {300, 300})));
    const struct {
        const char* what;
        bool refused;
        const char* hud;
    } cases[] = {{"refused", true, "只有群主可以修改群头像"},
                 {"failed", false, KQProgressHUD::kNotNetWorkText}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        open(kOwnGroup, "100");
        // A picture made for this test, put on the button by hand. As images are compared by
        // pointer, finding it again shows that the page kept what was there and did not fall back
        // to a placeholder.
        const auto former = ui::Image::withColor(ui::Color::black(), {64, 64});
        page->HeadImgBtn()->setImage(former, ui::ControlStateNormal);
        if (c.refused)
            refuse("VexaroContacts", kUpload, c.hud);
        else
            failToAnswer("VexaroContacts", kUpload);
        // Removes the earlier round's upload from the record, so that the wait inside pickPortrait
        // is for the upload of this round.
        backend->clearRequests();
        pickPortrait("one.png", c.hud);
        EXPECT_EQ(page->HeadImgBtn()->imageForState(ui::ControlStateNormal), former);
        EXPECT_EQ(page->groupModel().GroupHeadPath, "");
        // No entry at all: neither opening the page nor an upload that was not accepted creates
        // one.
        EXPECT_EQ(VXGroupCache::shareInstace().getGroupByGroupId(kOwnGroup), nullptr);
        answerAsDemo();
        back();
    }
}

// A picture too long to scale into the square sends nothing: the page says so and shows the
// former portrait again.
TEST_F(GroupDetailsTest, APictureThatCannotBeEncodedSendsNothingAndBringsTheFormerPortraitBack) {
    open(kOwnGroup, "100");
    const auto former = ui::Image::withColor(ui::Color::black(), {64, 64});
    page->HeadImgBtn()->setImage(former, ui::ControlStateNormal);
    backend->clearRequests();
    // Handed straight to savePortrait, without the sheet and the library, as the image is one
    // pixel wide and a million long.
    page->savePortrait(ui::Image::withColor(ui::Color::white(), {1, 1'000'000}), KQPhotoChooser::iconName());
    EXPECT_TRUE(waitForHud(KQBackendRequest::kPartsUnmadeText));
    // Waited for, not checked at once, since the notice may be up before the button has its former
    // image back.
    ASSERT_TRUE(waitFor(
        [&] { return page->HeadImgBtn()->imageForState(ui::ControlStateNormal) == former; }));
    EXPECT_EQ(requestCount(kUpload), 0u);
    EXPECT_EQ(page->groupModel().GroupHeadPath, "");
}

TEST_F(GroupDetailsTest, LeavingAfterConfirmingRemovesTheConversationAndReturnsToTheChatTab) {
    ASSERT_TRUE(connectSeeker());
    ASSERT_TRUE(demoConversationStored(3, kOthersGroup));
    auto& client = VXIMClient::sharedVXIMClient();
    // Makes sure the conversation is there beforehand; otherwise finding none at the end would
    // prove nothing.
    ASSERT_NE(client.getConversation(VXConversationTypeGroup, kOthersGroup), nullptr);
    open(kOthersGroup, "0");

    // Cancelling must neither send the request nor leave the page. The second round below takes
    // the same path up to the button pressed.
    ASSERT_TRUE(confirmOut(Page::kQuitQuestion, "取消"));
    EXPECT_EQ(requestCount("QuitVexaroGroup"), 0u);
    EXPECT_EQ(topScreen(), page);

    ASSERT_TRUE(confirmOut(Page::kQuitQuestion, "确定"));
    EXPECT_TRUE(waitForHud(Page::kDoneText));
    ASSERT_TRUE(allAnswersLanded());
    driver.settle();
    auto sent = backend->lastRequest("QuitVexaroGroup");
    ASSERT_TRUE(sent);
    EXPECT_EQ(headerNames(*sent), (std::vector<std::string>{"userId", "userPwd", "groupId"}));
    // Two screens are gone, the page and the conversation beneath it, as that conversation no
    // longer exists.
    EXPECT_EQ(topScreen(), root);
    EXPECT_EQ(client.getConversation(VXConversationTypeGroup, kOthersGroup), nullptr);
    // The stored messages are removed too, not only the conversation's entry.
    EXPECT_EQ(client.getMessageCount(VXConversationTypeGroup, kOthersGroup), 0);
}

TEST_F(GroupDetailsTest, TheOwnerDissolvesAfterConfirmingARefusalKeepsThePage) {
    // The opener's word alone does not make an owner: the service refuses.
    open(kOthersGroup, "100");
    ASSERT_TRUE(confirmOut(Page::kDismissQuestion, "确定"));
    EXPECT_TRUE(waitForHud("只有群主可以解散该群"));
    ASSERT_TRUE(allAnswersLanded());
    EXPECT_EQ(topScreen(), page);
    back();

    open(kOwnGroup, "100");
    ASSERT_TRUE(confirmOut(Page::kDismissQuestion, "确定"));
    EXPECT_TRUE(waitForHud(Page::kDoneText));
    ASSERT_TRUE(allAnswersLanded());
    driver.settle();
    EXPECT_EQ(topScreen(), root);
    // The page picks the service by standing: the owner's button dissolves and never sends the
    // request for leaving. The count covers both groups opened in this test.
    EXPECT_EQ(requestCount("QuitVexaroGroup"), 0u);
    auto sent = backend->lastRequest("DismissVexaroGroup");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->value("groupId"), kOwnGroup);
}

TEST_F(GroupDetailsTest, AReportIsReceivedOnlyWhenAccepted) {
    open(kOthersGroup, "0");
    // The accepted case comes last. Its notice therefore cannot linger on screen while the other
    // two check that it is absent, and the request examined after the loop is the accepted one.
    const struct {
        const char* name;
        int answer;  // 0 accepted, 1 refused, 2 failed
        std::string notice;
    } cases[] = {{"refused", 1, "举报过于频繁"},
                 {"failed", 2, KQProgressHUD::kNotNetWorkText},
                 {"accepted", 0, Page::kReportedText}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes back the previous round's refusal or failure, so the accepted case runs against
        // the normal answers.
        answerAsDemo();
        if (c.answer == 1) refuse("VexaroContacts", "VexaroChatReport", c.notice);
        if (c.answer == 2) failToAnswer("VexaroContacts", "VexaroChatReport");
        ASSERT_TRUE(driver.tap(page->reportBtn()));
        EXPECT_TRUE(waitForHud(c.notice));
        ASSERT_TRUE(allAnswersLanded());
        if (c.answer != 0) EXPECT_FALSE(hudShows(Page::kReportedText));
    }
    auto sent = backend->lastRequest("VexaroChatReport");
    ASSERT_TRUE(sent);
    EXPECT_EQ(headerNames(*sent), (std::vector<std::string>{"userId", "userPwd", "beReportedUserId",
                                                            "reportFrom", "groupOrRoomId", "reportInfo"}));
    // The report is about a group and not a person, so the user field holds "-1" and the group's
    // number travels in groupOrRoomId.
    EXPECT_EQ(sent->value("beReportedUserId"), "-1");
    EXPECT_EQ(sent->value("reportFrom"), "1");
    EXPECT_EQ(sent->value("groupOrRoomId"), kOthersGroup);
    EXPECT_EQ(sent->value("reportInfo"), "举报此群");
}

TEST_F(GroupDetailsTest, NeedRefreshReloadsOnceWhenThePageShowsAgain) {
    open(kOwnGroup, "100");
    EXPECT_EQ(requestCount("GetChatGroupInfo"), 1u);
    // The member grid removed a member and marked the page.
    push(std::make_shared<ui::ViewController>());
    // The demo answer has two members and this one has one, so the change from "2/50" to "1/50"
    // proves that the new answer was shown and not just requested.
    answerMembers(1);
    page->needRefresh = true;
    back();
    EXPECT_EQ(requestCount("GetChatGroupInfo"), 2u);
    // The page clears the mark when it reloads. If it stayed set, the second return below would
    // load a third time.
    EXPECT_FALSE(page->needRefresh);
    EXPECT_EQ(page->countLab()->text(), "1/50");
    EXPECT_EQ(visibleSlots(), 1u);

    push(std::make_shared<ui::ViewController>());
    back();
    EXPECT_EQ(requestCount("GetChatGroupInfo"), 2u);
}

}  // namespace
}  // namespace kqx::testing
