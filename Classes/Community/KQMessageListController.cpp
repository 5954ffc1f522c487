/*
 * Runs the shared part of the message lists: paging rules, the title menu and the mapping of
 * entries to table sections or rows. KQPagedList drives the data: it asks for the extra field when
 * it needs it, passes each page to take and reads the list's size through entries. A menu choice
 * changes the view flag and resets the pages. The framed template supplies the storage, turning
 * each record into a model and then a frame, which the table reads for cells and heights.
 */
#include "Classes/Community/KQMessageListController.h"

#include <nlohmann/json.hpp>

#include "Classes/Community/KQSkipCommentCell.h"
#include "Classes/Community/KQSkipCommentFrame.h"
#include "Classes/Community/KQSkipCommentModel.h"
#include "Classes/Community/KQSkipMentionsCell.h"
#include "Classes/Community/KQSkipMentionsFrames.h"
#include "Classes/Community/KQSkipMentionsModel.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/TableView.h"

namespace {

// What differs between lists is the action, the refusal text and whether a pull can start the
// first page; the rest is common to them. A refused first page also empties the list, while a
// refused later page keeps the entries already there.
KQPagePolicy messageListPolicy(const KQMessageListKind& kind) {
    return KQPagePolicy{
        .service = KQService::Community,
        .controller = KQMessageListController::kCommunity,
        .action = kind.action,
        .style = KQPagePolicy::Style::AnchorTime,
        .anchorFromFirstPageOnly = true,
        .pullStartsOver = true,
        .pageSize = KQMessageListController::kPageSize,
        .end = KQPagePolicy::End::ShortPage,
        .firstPage = kind.pulls ? KQPagePolicy::FirstPage::BusyHudOrPull : KQPagePolicy::FirstPage::BusyHud,
        .busyText = KQMessageListController::kBusyText,
        .refusedFirst = {.notice = KQRefusalNotice::Text,
                         .emptiesList = true,
                         .endsList = true,
                         .text = kind.refusedFirstText},
        .refusedNext = {.notice = KQRefusalNotice::NoMoreData, .endsList = true},
        .failedNextShowsNotice = false,
    };
}

}  // namespace

// kind_ is declared before pages_, so it is ready when the policy is built from it. The callbacks
// reach virtual methods of the derived class, so paging must not start here; viewDidLoad starts
// it.
KQMessageListController::KQMessageListController(KQMessageListKind kind)
    : ui::TableViewController(ui::TableViewStyle::Grouped),
      kind_(std::move(kind)),
      pages_(messageListPolicy(kind_),
             {.fields =
                  [this] {
                      // Read at the time of the call, so the field follows the menu's current
                      // choice.
                      return KQPagedList::ExtraFields{
                          .trailing = {{kind_.typeKey, std::string(showsOthers_ ? "other" : "owner")}}};
                  },
               .take = [this](const nlohmann::json& userInfo,
                              KQPagedList::Placement placement) { return take(userInfo, placement); },
               .rowCount = [this] { return entries(); }}) {}

void KQMessageListController::viewDidLoad() {
    // The title must be owned by a shared_ptr before install runs, because its handlers are built
    // on weak_from_this.
    title_ = std::make_shared<KQMessageListTitle>(kind_.menuItems, kind_.menuSize,
                                                  [this](const std::string& item) { choose(item); });
    title_->install(*this, kind_.othersTitle);
    auto table = tableView();
    table->setAccessibilityLabel("tableView");
    table->setBackgroundColor(ui::Color::groupTableViewBackground());
    // Entries of their own sections stand apart by the sections' gap; rows of one section by a line.
    table->separatorStyle = kind_.sectionPerEntry ? ui::TableViewCellSeparatorStyle::None
                                                  : ui::TableViewCellSeparatorStyle::SingleLine;
    table->separatorColor = ui::Color::groupTableViewBackground();
    // The table is attached before the first page is asked for, so the answer has somewhere to
    // show.
    pages_.attach(*this, table);
    pages_.start();
}

void KQMessageListController::choose(const std::string& item) {
    // Any item other than othersTitle selects the user's own view. The flag is set before the
    // reset so that the new first page is asked for with the new choice.
    showsOthers_ = item == kind_.othersTitle;
    pages_.reset();
}

std::size_t KQMessageListController::entryIndex(const ui::IndexPath& indexPath) const {
    // Entry 3 is section 3, row 0 when entries have their own sections, and section 0, row 3
    // otherwise. The section and row counts below must follow the same choice.
    return static_cast<std::size_t>(kind_.sectionPerEntry ? indexPath.section : indexPath.row);
}

int KQMessageListController::numberOfSectionsInTableView(ui::TableView&) {
    return kind_.sectionPerEntry ? static_cast<int>(entries()) : 1;
}

int KQMessageListController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return kind_.sectionPerEntry ? 1 : static_cast<int>(entries());
}

std::optional<double> KQMessageListController::tableViewHeightForHeaderInSection(ui::TableView&, int) {
    // The near-zero header leaves the gap between entries to the footer's ten points; a
    // single-section list sets neither height.
    return kind_.sectionPerEntry ? std::optional<double>(0.1) : std::nullopt;
}

std::optional<double> KQMessageListController::tableViewHeightForFooterInSection(ui::TableView&, int) {
    return kind_.sectionPerEntry ? std::optional<double>(10) : std::nullopt;
}

void KQMessageListController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
}

// Anything but an array gives an empty page, which is still placed: with Replace it clears the
// list.
template <class Model, class Frame, class Cell>
std::size_t KQFramedMessageListController<Model, Frame, Cell>::take(const nlohmann::json& userInfo,
                                                                   KQPagedList::Placement placement) {
    std::vector<std::shared_ptr<Frame>> page;
    if (userInfo.is_array()) {
        for (auto& record : base::recordsFromJson<Model>(userInfo)) {
            auto model = std::make_shared<Model>(std::move(record));
            // The hook runs before the frame receives the model, so its changes are part of the
            // layout.
            didMap(*model);
            page.push_back(std::make_shared<Frame>());
            page.back()->setModel(std::move(model));
        }
    }
    // The result is the page's size, not the list's: 7 entries added behind 20 return 7.
    return placeEntries(dataArr_, std::move(page), placement);
}

template <class Model, class Frame, class Cell>
std::shared_ptr<ui::TableViewCell> KQFramedMessageListController<Model, Frame, Cell>::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = Cell::cellWithTableView(tableView);
    const std::size_t entry = entryIndex(indexPath);
    // An index past the end gets a cell with no entry set, and a height of 0 below, instead of a
    // read outside the vector.
    if (entry < dataArr_.size()) cell->setModelF(dataArr_[entry]);
    return cell;
}

template <class Model, class Frame, class Cell>
std::optional<double> KQFramedMessageListController<Model, Frame, Cell>::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    const std::size_t entry = entryIndex(indexPath);
    return entry < dataArr_.size() ? dataArr_[entry]->cellH : 0;
}

// The template's bodies are in this source file, so each combination of model, frame and cell used
// elsewhere needs a line here or it will not link.
template class KQFramedMessageListController<KQSkipCommentModel, KQSkipCommentFrame, KQSkipCommentCell>;
template class KQFramedMessageListController<KQSkipMentionsModel, KQSkipMentionsFrames, KQSkipMentionsCell>;
