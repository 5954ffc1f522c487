/*
 * Shows one kind of points history, with the user's head above a paged table. The KQPointsHistory
 * passed in decides what differs: the title, the action asked for, the key of the points total and
 * the record field shown as the kind. Records arrive through the take hook into rows_.records, and
 * each answer that carried data also renews count_ and the head. Before a later page is asked for,
 * mayAskMore compares the records held with count_. Paging exists only once viewDidLoad has made
 * pages_.
 */
#include "Classes/Community/KQPointsDetailsController.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/lists/KQTakeRecords.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/RefreshFooter.h"
#include "platform/ui/TableView.h"

namespace {

constexpr double kPortraitSize = 70;

KQPagePolicy pointsPolicy(const std::string& action) {
    // Used for the first page and for later ones alike: the refusal's message is shown and the
    // list is closed.
    const KQPagePolicy::Refusal refusal{.notice = KQRefusalNotice::Message, .endsList = true};
    return KQPagePolicy{
        .service = KQService::Center,
        .controller = kMemberContacts,
        .action = action,
        .style = KQPagePolicy::Style::PageIndexMore,
        .pageSize = KQPointsDetailsController::kPageSize,
        .end = KQPagePolicy::End::ShortPage,
        .firstPage = KQPagePolicy::FirstPage::Quietly,
        .refusedFirst = refusal,
        .refusedNext = refusal,
        // The history has no pull: a first page that does not come says so and leaves the
        // footer free to ask for it.
        .failedFirst = KQPagePolicy::FailedFirst::Notice,
        .lowerCamelPagingKeys = true,
        .countKey = "count",
    };
}

// The label is made without a frame, so the caller has to set one before it can be seen.
std::shared_ptr<ui::Label> headLabel(ui::View& head, const char* outlet, double size) {
    auto label = std::make_shared<ui::Label>();
    label->setAccessibilityLabel(outlet);
    label->setFont(ui::Font::systemFont(size));
    label->setTextColor(ui::Color::white());
    head.addSubview(label);
    return label;
}

}  // namespace

KQPointsDetailsController::KQPointsDetailsController(KQPointsHistory history)
    : KQRecordTableController(
          {.reuseIdentifier = WealthDetailsTableViewCell::kReuseIdentifier,
           .make = [] { return std::make_shared<WealthDetailsTableViewCell>(); },
           .bind =
               [this](WealthDetailsTableViewCell& cell, const std::shared_ptr<KQPointsMovement>& movement,
                      const ui::IndexPath& indexPath) {
                   // The kind is a pointer to a member of the movement, so the history chooses the
                   // field without a branch here. history_ is initialized after the base class
                   // that receives this closure, which is fine because it is read only when a row
                   // is bound.
                   cell.showMovement(movement->CreateDateTime, (*movement).*history_.kind, movement->InOrOut,
                                     indexPath.row);
               },
           .rowHeight = WealthDetailsTableViewCell::kRowHeight}),
      history_(std::move(history)) {}

void KQPointsDetailsController::viewDidLoad() {
    setTitle(history_.title);
    auto root = view();
    root->setBackgroundColor(ui::Color::white());
    const ui::Rect bounds = root->bounds();

    auto head = std::make_shared<ui::View>(ui::Rect::make(0, 0, bounds.width(), kHeadHeight));
    head->setAccessibilityLabel("head");
    head->setBackgroundColor(ui::Color::rgb255(19, 181, 177));
    head->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    root->addSubview(head);
    auto portrait = std::make_shared<ui::ImageView>(ui::Rect::make(15, 20, kPortraitSize, kPortraitSize));
    portrait->setAccessibilityLabel("imgView");
    portrait->setBackgroundColor(ui::Color::rgb255(237, 238, 239));
    portrait->layer().cornerRadius = kPortraitSize / 2;
    portrait->setClipsToBounds(true);
    head->addSubview(portrait);
    imgView = portrait;
    auto name = headLabel(*head, "nameLab", 16);
    // Ends at 220, two points before the level mark begins at 222.
    name->setFrame(ui::Rect::make(100, 22, 120, 22));
    nameLab = name;
    auto level = headLabel(*head, "lvLab", 11);
    level->setFrame(ui::Rect::make(222, 25, 50, 16));
    level->setBackgroundColor(ui::Color::rgb255(255, 170, 40));
    level->setTextAlignment(ui::TextAlignment::Center);
    level->layer().cornerRadius = 3;
    level->setClipsToBounds(true);
    lvLab = level;
    auto rank = headLabel(*head, "rankLab", 13);
    // Starts at 100 and leaves 15 points free on the right: in a view 375 wide it is 260 wide and
    // ends at 360, the same right edge as the points.
    rank->setFrame(ui::Rect::make(100, 50, bounds.width() - 115, 18));
    rankLab = rank;
    auto points = headLabel(*head, "numLab", 22);
    points->setFrame(ui::Rect::make(bounds.width() - 115, 18, 100, 28));
    points->setTextAlignment(ui::TextAlignment::Right);
    numLab = points;
    // Called when the portrait and the four labels are already in the head, and before the table
    // is made.
    buildHead(*head);

    // Takes the height left under the head, so the two meet without a gap and the table ends at
    // the view's bottom edge.
    auto table = makeTable(ui::Rect::make(0, kHeadHeight, bounds.width(), bounds.height() - kHeadHeight));
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    setUpTable(WealthDetailsTableViewCell::kRowHeight);
    table->setBackgroundColor(ui::Color::white());
    table->registerClass([](const std::string&) { return std::make_shared<WealthDetailsTableViewCell>(); },
                         WealthDetailsTableViewCell::kReuseIdentifier);

    // Made here and not in the constructor, as the policy needs history_.action and the hooks work
    // on rows_. The row count is read from the same vector that take fills, so paging and table
    // agree.
    pages_.emplace(pointsPolicy(history_.action),
                   KQPagedList::Hooks{
                       .take =
                           [this](const nlohmann::json& userInfo, KQPagedList::Placement placement) {
                               return KQTakeRecords(rows_.records, userInfo, placement);
                           },
                       .rowCount = [this] { return rows_.records.size(); },
                       .answered =
                           [this](const nlohmann::json& envelope, bool, bool carried) {
                               if (!carried) return;
                               // Text that does not begin with a number gives 0. After the first
                               // page, mayAskMore then finds nothing more to ask for.
                               count_ = std::atoll(KQBackendRequest::text(envelope, "count").c_str());
                               fillHead(envelope);
                           },
                       .mayAsk = [this](bool firstPage) { return firstPage || mayAskMore(); },
                   });
    // The table is attached before the first load, so the answer has a table to show its rows in.
    pages_->attach(*this, table);
    loadData();
}

void KQPointsDetailsController::loadData() {
    // Does nothing before viewDidLoad, when pages_ is still empty.
    if (pages_) pages_->loadNext();
}

// Besides answering, this shows a notice when it says no, so it is not a silent check. With a
// count of 23, 20 records let the next request through and 23 stop it. Page index 0 passes
// whatever the count. pages_ is used unchecked because the call comes from its own hook.
bool KQPointsDetailsController::mayAskMore() {
    if (pages_->pageIndex() == 0 || static_cast<int64_t>(rows_.records.size()) < count_) return true;
    KQProgressHUD::showSuccess(kNoMoreText);
    return false;
}

std::shared_ptr<ui::View> KQPointsDetailsController::tableViewViewForHeaderInSection(ui::TableView& tableView,
                                                                                     int) {
    // The titles are drawn by the same cell class as the rows, so they share its layout. When no
    // reusable cell of that class is at hand, a new one is made.
    auto cell = std::dynamic_pointer_cast<WealthDetailsTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(WealthDetailsTableViewCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<WealthDetailsTableViewCell>();
    cell->showColumnTitles();
    return cell;
}

std::string KQPointsDetailsController::levelText(long level) {
    char text[32];
    // Level 7 gives " LV:07 ". The spaces keep the text off the edges of the coloured label, and
    // 32 characters hold even the longest long.
    std::snprintf(text, sizeof text, " LV:%02li ", level);
    return text;
}

void KQPointsDetailsController::fillHead(const nlohmann::json& envelope) {
    // Reads from the top level of the envelope, not from the records.
    auto field = [&](const char* key) { return KQBackendRequest::text(envelope, key); };
    if (auto view = imgView.lock())
        KQLoadeRemoteImage::kq_setPortraitWithURLString(*view, field("headPortraitPath"),
                                                        ui::ImageBox(view->frame().size));
    if (auto label = nameLab.lock()) label->setText(field("userName"));
    // The string returned by field lives until the end of the whole statement, so the pointer from
    // c_str is still valid while atol reads it.
    if (auto label = lvLab.lock()) label->setText(levelText(std::atol(field("levelId").c_str())));
    // The key comes from the history, so each kind of history shows its own total in the same
    // label.
    if (auto label = numLab.lock()) label->setText(field(history_.pointsKey.c_str()));
    if (auto label = rankLab.lock()) label->setText("当前头衔 : " + field("levelName"));
}
