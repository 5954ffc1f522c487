/*
 * Builds the activity page with placeholders, then asks the backend once for the rewards and
 * writes an accepted answer over them. buildLayout fills the outlet arrays and showRewards
 * addresses prizes and winners by their index in them, so the layout has to come before the
 * request. The answer also brings the activity's id, which the rules screen is opened with. The
 * appearance methods hide the navigation bar while the page is up and bring it back through the
 * remembered stack. Sharing depends on the account alone and does not wait for the answer.
 */
#include "Classes/Community/RecommendedRewardsViewController.h"

#include <nlohmann/json.hpp>

#include <cstdlib>

#include "Classes/Community/ActivityRuleDetailsViewController.h"
#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/ShareHelper.h"
#include "platform/base/Settings.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"

namespace {

const ui::Color kPageRed = ui::Color::rgb255(230, 60, 70);
const ui::Color kPaleYellow = ui::Color::rgb255(255, 240, 190);

// The outlet name is not unique: all rows of a column share one, and code reaches a single row
// through its array instead.
std::shared_ptr<ui::Label> label(ui::View& parent, const char* outlet, const ui::Rect& frame, double size,
                                 const ui::Color& colour, const std::string& text = {}) {
    auto made = std::make_shared<ui::Label>(frame);
    made->setAccessibilityLabel(outlet);
    made->setFont(ui::Font::systemFont(size));
    made->setTextColor(colour);
    made->setTextAlignment(ui::TextAlignment::Center);
    made->setText(text);
    parent.addSubview(made);
    return made;
}

std::shared_ptr<ui::Button> button(ui::View& parent, const char* outlet, const ui::Rect& frame,
                                   const char* title) {
    auto made = std::make_shared<ui::Button>(frame);
    made->setAccessibilityLabel(outlet);
    made->setTitle(std::string(title));
    made->setTitleColor(kPageRed);
    made->titleLabel()->setFont(ui::Font::boldSystemFont(16));
    made->setBackgroundColor(ui::Color::rgb255(255, 221, 87));
    // Half the height gives fully round ends: 20 for the rules button, 22 for the invite button.
    made->layer().cornerRadius = frame.height() / 2;
    parent.addSubview(made);
    return made;
}

}  // namespace

void RecommendedRewardsViewController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard,
                                       [] { return std::make_shared<RecommendedRewardsViewController>(); });
}

std::string RecommendedRewardsViewController::downloadPageURL() {
    // The path brings its own slash, so the setting is expected without one at its end.
    return base::Settings::string("web.productAddress") + "/download.html";
}

void RecommendedRewardsViewController::viewDidLoad() {
    setPreferredStatusBarStyle(ui::StatusBarStyle::LightContent);
    buildLayout();
    KQBackendRequest::send(
        *this,
        KQRequest{.service = KQService::Home,
                  .controller = "LotteryContacts",
                  .action = "GetRecommendedInfo",
                  .headers = KQBackendRequest::accountHeaders(KQAccountTool::account().get()),
                  .busyText = std::string(kBusyText)},
        [](RecommendedRewardsViewController& page, const KQAnswer& answer) {
            if (answer.accepted()) return page.showRewards(KQBackendRequest::lastUserInfo(answer.envelope));
            // Without network the page keeps its placeholders and says nothing.
            if (answer.outcome != KQRequestOutcome::NoNetwork) KQBackendRequest::end(answer);
        });
}

void RecommendedRewardsViewController::showRewards(const nlohmann::json& record) {
    auto text = [&](const nlohmann::json& from, const char* key) {
        return KQBackendRequest::text(from, key);
    };
    // The id arrives as text. atoll gives 0 for an empty or non-numeric one, the same value the
    // field has before any answer.
    activityID_ = std::atoll(text(record, "ActivityID").c_str());
    // The outlets are weak, so each is locked before use and one whose view is gone is skipped.
    // The sentence has the wording of kMyPlaceholder: with 4, 7 and 2 in the three keys it tells
    // of rank 4, 7 people recommended and 2 prizes won.
    if (auto mine = myLab.lock())
        mine->setText("你当前排名:" + text(record, "SelfSeq") +
                      ",推荐人数:" + text(record, "SelfRecommendCount") + "人,共获得" +
                      text(record, "SelfWinnersNum") + "次奖品,继续加油哦!");
    if (auto time = endDataLab.lock()) time->setText(text(record, "NowTime"));
    // find returns end() on a record that is not an object, so a wrong record, a missing key and a
    // value of another type all become an empty array, and the loops below then leave the
    // placeholders alone.
    auto list = [&](const char* key) {
        auto found = record.find(key);
        return found != record.end() && found->is_array() ? *found : nlohmann::json::array();
    };
    const auto prizes = list("activityPrizeInfoList");
    // Stops at the shorter of the two lists: with 4 prizes the last 2 of the 6 slots stay white,
    // and with 8 the last 2 prizes are not shown.
    for (std::size_t i = 0; i < prizes.size() && i < imgViewArr.size(); ++i)
        if (auto slot = imgViewArr[i].lock())
            KQLoadeRemoteImage::kq_setImageWithURLString(*slot, text(prizes[i], "MeedURL"),
                                                         ui::ImageBox(slot->frame().size));
    const auto winners = list("top3ActivityWinnersList");
    // Winners fill the rows in the order of the answer. Each column is checked against its own
    // array, so a fourth winner is dropped, while with a single winner the second and third rows
    // keep their placeholders.
    for (std::size_t i = 0; i < winners.size(); ++i) {
        if (i < numberArr.size())
            if (auto phone = numberArr[i].lock()) phone->setText(text(winners[i], "Phone"));
        if (i < countArr.size())
            if (auto count = countArr[i].lock()) count->setText(text(winners[i], "RecommendCount"));
        if (i < prizeArr.size())
            if (auto prize = prizeArr[i].lock()) prize->setText(text(winners[i], "Prize"));
    }
}

void RecommendedRewardsViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    // Also runs when the rules screen is popped, and hides again the bar that viewDidDisappear had
    // brought back. The stack is remembered here, while the page still has one.
    if (auto navigation = navigationController()) {
        navigation_ = navigation;
        navigation->setNavigationBarHidden(true, true);
    }
}

void RecommendedRewardsViewController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // The screen below may have shown the bar again as it left (the home tabs do, for the back
    // buttons of the screens pushed over them).
    if (auto navigation = navigationController(); navigation && !navigation->isNavigationBarHidden())
        navigation->setNavigationBarHidden(true, false);
}

void RecommendedRewardsViewController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    // Runs both when the page is popped and when the rules screen covers it, so that screen gets
    // its bar too.
    if (auto navigation = navigation_.lock()) navigation->setNavigationBarHidden(false, true);
}

void RecommendedRewardsViewController::back() {
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

void RecommendedRewardsViewController::getActivityRuleDetails() {
    auto rules = std::make_shared<ActivityRuleDetailsViewController>();
    // Until an answer is accepted the id is 0, and the rules screen is given that.
    rules->setActivityID(activityID_);
    if (auto navigation = navigationController()) navigation->pushViewController(rules, true);
}

void RecommendedRewardsViewController::share() {
    auto account = KQAccountTool::account();
    const std::string url = downloadPageURL();
    auto self = shared_from_this();
    // No account counts as a visitor. This branch has to return before the code below, which reads
    // the account's phone through the pointer.
    if (!account || account->isVisitor()) {
        const std::string bracketed = "【找珠宝工作上宽桥轩】";
        // A visitor's share hands over two texts, a short one and a longer one with line breaks
        // and the link; the signed-in share has just the one.
        ShareHelper::shareWithViewController(self, kVisitorTitle, bracketed + kVisitorSlogan,
                                             std::string(kVisitorSlogan) + "\r\n" + bracketed + "\r\n" + url,
                                             url);
        return;
    }
    // The text asks the friend to enter this phone number as the recommender when registering. An
    // account without a phone leaves that place empty.
    ShareHelper::shareWithViewController(self, kSignedInTitle,
                                         "注册时填写我的手机号" + account->Phone.value_or("") +
                                             "为你的推荐人，送抽大奖机会哦！\r\n【宽桥轩】\r\n" + url,
                                         url);
}

// Widths follow the root's width at load time, while the vertical positions are fixed: prizes from
// 130 to 330, ranking from 340 to 470, buttons from 490 to 530 and from 545 to 589. A taller card
// therefore needs everything below it moved by hand. It must run once per page, since a second run
// would append more entries to the outlet arrays while answers went on filling the first ones.
void RecommendedRewardsViewController::buildLayout() {
    auto root = view();
    root->setBackgroundColor(kPageRed);
    const double width = root->bounds().width();

    // Stands in for the navigation bar's own back button, which is hidden along with the bar.
    auto backButton = std::make_shared<ui::Button>(ui::Rect::make(10, 24, 44, 32));
    backButton->setAccessibilityLabel("back");
    backButton->setImage(ui::Image::named("back"));
    backButton->addTarget(
        this, ui::ControlEventTouchUpInside,
        base::whileAlive(*this, [](RecommendedRewardsViewController& page, ui::Control&) { page.back(); }));
    root->addSubview(backButton);
    auto heading =
        label(*root, "heading", ui::Rect::make(60, 22, width - 120, 36), 24, ui::Color::white(), "推荐有奖");
    heading->setFont(ui::Font::boldSystemFont(24));
    endDataLab =
        label(*root, "endDataLab", ui::Rect::make(15, 62, width - 30, 18), 12, kPaleYellow, "活动时间：-");
    auto mine =
        label(*root, "myLab", ui::Rect::make(15, 86, width - 30, 36), 13, ui::Color::white(), kMyPlaceholder);
    mine->setNumberOfLines(2);
    myLab = mine;

    // The prizes: two rows of three.
    auto prizes = std::make_shared<ui::View>(ui::Rect::make(15, 130, width - 30, 200));
    prizes->setBackgroundColor(kPaleYellow);
    prizes->layer().cornerRadius = 8;
    root->addSubview(prizes);
    label(*prizes, "prizesTitle", ui::Rect::make(0, 6, width - 30, 20), 14, kPageRed, "活动奖品");
    const double side = 72;
    // Three pictures leave four equal gaps: on a width of 320 the card is 290 wide, and (290 -
    // 216) / 4 = 18.5.
    const double gap = (width - 30 - 3 * side) / 4;
    // The remainder picks the column and the quotient the row. On that same width, slot 4 is
    // column 1 of row 1, at x = 18.5 + 90.5 = 109 and y = 32 + 82 = 114, and ends at 186 inside
    // the 200-point card.
    for (int i = 0; i < kPrizeSlots; ++i) {
        auto slot = std::make_shared<ui::ImageView>(
            ui::Rect::make(gap + (i % 3) * (side + gap), 32 + (i / 3) * (side + 10), side, side));
        slot->setAccessibilityLabel("imgViewArr");
        slot->setBackgroundColor(ui::Color::white());
        slot->layer().cornerRadius = 6;
        // Keeps a loaded picture within the rounded corners.
        slot->setClipsToBounds(true);
        prizes->addSubview(slot);
        imgViewArr.push_back(slot);
    }

    // The three best recommenders: phone, count, prize.
    auto ranking = std::make_shared<ui::View>(ui::Rect::make(15, 340, width - 30, 130));
    ranking->setBackgroundColor(kPaleYellow);
    ranking->layer().cornerRadius = 8;
    root->addSubview(ranking);
    const double column = (width - 30) / 3;
    const char* titles[] = {"推荐人", "推荐人数", "奖品"};
    for (int c = 0; c < 3; ++c)
        label(*ranking, "rankingTitle", ui::Rect::make(c * column, 6, column, 20), 13, kPageRed, titles[c]);
    // One entry goes into each of the three arrays per row, so the same index means the same
    // winner in all of them. The rows start at 32, 62 and 92; the last ends at 116, inside the
    // 130-point card.
    for (int row = 0; row < kWinnerRows; ++row) {
        const double y = 32 + row * 30;
        numberArr.push_back(label(*ranking, "numberArr", ui::Rect::make(0, y, column, 24), 13,
                                  ui::Color::darkGray(), kNoPhone));
        countArr.push_back(label(*ranking, "countArr", ui::Rect::make(column, y, column, 24), 13,
                                 ui::Color::darkGray(), kNoCount));
        prizeArr.push_back(label(*ranking, "prizeArr", ui::Rect::make(2 * column, y, column, 24), 13,
                                 ui::Color::darkGray(), kNoPrize));
    }

    auto rules = button(*root, "getActivityRuleDetails", ui::Rect::make(30, 490, width - 60, 40), "活动规则");
    rules->addTarget(this, ui::ControlEventTouchUpInside,
                     base::whileAlive(*this, [](RecommendedRewardsViewController& page, ui::Control&) {
                         page.getActivityRuleDetails();
                     }));
    auto invite = button(*root, "share", ui::Rect::make(30, 545, width - 60, 44), "立即邀请好友");
    invite->addTarget(
        this, ui::ControlEventTouchUpInside,
        base::whileAlive(*this, [](RecommendedRewardsViewController& page, ui::Control&) { page.share(); }));
}
