/*
 * Lists the options of one filter, either fixed texts or positions loaded from the backend, and
 * hands the tapped one to myBlock. Both sources replace the same rows_.records, which the base
 * table shows. titleStr and setLoadsPositions have to be set before viewDidLoad, which reads them
 * once; setDataArr changes the records without reloading the table.
 */
#include "Classes/Talent/KQFilterChooserController.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Talent/KQInvitePositonModel.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

namespace {

// A single page is asked for and loadsMore is off, so positions beyond the first hundred are not
// listed.
KQPagePolicy filterPositionsPolicy() {
    return KQPagePolicy{
        .action = "GetInviteJobOffers",
        .style = KQPagePolicy::Style::PageIndexMore,
        .pageSize = KQFilterChooserController::kPositionsPageSize,
        .firstPage = KQPagePolicy::FirstPage::BusyHud,
        // A refusal leaves the chooser as it was and says nothing.
        .refusedFirst = {},
        .loadsMore = false,
    };
}

}  // namespace

KQFilterChooserController::KQFilterChooserController(std::string reuseIdentifier,
                                                     std::optional<double> rowHeight, std::string pageName)
    : KQRecordTableController(
          {.reuseIdentifier = reuseIdentifier,
           .make =
               [reuseIdentifier] {
                   // The identifier is captured by copy because cells are made long after the
                   // constructor's argument is gone.
                   return std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default,
                                                              reuseIdentifier);
               },
           .bind = [](ui::TableViewCell& cell, const std::shared_ptr<KQFilterOption>& option,
                      const ui::IndexPath&) { cell.textLabel()->setText(option->text); },
           .rowHeight = rowHeight,
           .select =
               [this](const std::shared_ptr<KQFilterOption>& option, const ui::IndexPath&) {
                   // The block runs before the pop, while the chooser is still on the navigation
                   // stack. Without a block a tap only goes back.
                   if (myBlock) myBlock(option->text, option->ID);
                   if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
               }}),
      pageName_(std::move(pageName)),
      rowHeight_(rowHeight),
      positions_(filterPositionsPolicy(),
                 {.fields =
                      [] {
                          // The account is read when the request's fields are gathered, not at
                          // construction; with nobody signed in the id is empty.
                          auto account = KQAccountTool::account();
                          return KQPagedList::ExtraFields{
                              .leading = {{"ToUserId", account ? account->UserId : std::string()}}};
                      },
                  .take = [this](const nlohmann::json& userInfo,
                                 KQPagedList::Placement) { return takePositions(userInfo); }}) {}

void KQFilterChooserController::setDataArr(const std::vector<std::string>& options) {
    // Fixed options carry no id at all, so myBlock gets nullopt for them.
    rows_.records.clear();
    for (const auto& option : options)
        rows_.records.push_back(std::make_shared<KQFilterOption>(KQFilterOption{option, std::nullopt}));
}

std::size_t KQFilterChooserController::takePositions(const nlohmann::json& userInfo) {
    // Clearing first keeps a repeated answer from doubling the rows.
    rows_.records.clear();
    // "不限" carries an empty id rather than none, which tells it apart from a fixed text.
    rows_.records.push_back(std::make_shared<KQFilterOption>(KQFilterOption{kAll, std::string()}));
    for (auto& position : base::recordsFromJson<KQInvitePositonModel>(userInfo))
        rows_.records.push_back(std::make_shared<KQFilterOption>(
            KQFilterOption{position.PostName.value_or(""), position.ID.value_or("")}));
    // The pager is told only of the positions received: three of them make four rows, and 3 is
    // returned.
    return rows_.records.size() - 1;
}

void KQFilterChooserController::viewDidLoad() {
    setTitle(titleStr);
    setUpTable(rowHeight_);
    // With fixed options the pager is neither attached nor started, so no request is made.
    if (!loadsPositions_) return;
    // The pager gets its controller and table before it starts loading.
    positions_.attach(*this, tableView());
    positions_.start();
}
