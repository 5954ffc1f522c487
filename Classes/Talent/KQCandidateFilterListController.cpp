/*
 * Keeps a filter bar above a paged list of candidates and restarts the list when a filter has
 * changed. A tap pushes a chooser; its answer goes through choose into values_ and the caption and
 * sets isNeedRefresh_, which viewWillAppear turns into an emptied list and a reset of pages_. The
 * page requests read values_ through the fields callback. filters_, values_ and captions_ share
 * one index, so their sizes must stay equal. Subclasses supply the paging policy, the filters, the
 * row binding, the chooser and the message for a refused first page.
 */
#include "Classes/Talent/KQCandidateFilterListController.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/lists/KQTakeRecords.h"
#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "Classes/Talent/KQFilterChooserController.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

// values_ and captions_ take their size from filters_, so filters_ must stay declared before them
// in the class: members initialise in declaration order, not in the order written here.
KQCandidateFilterListController::KQCandidateFilterListController(KQPagePolicy policy,
                                                                 std::vector<Filter> filters, Rows rows,
                                                                 std::string title, std::string pageName)
    : KQRecordTableController(std::move(rows)),
      title_(std::move(title)),
      pageName_(std::move(pageName)),
      filters_(std::move(filters)),
      values_(filters_.size()),
      captions_(filters_.size()),
      pages_(std::move(policy),
             {.fields =
                  [this] {
                      // Built when called, from the values of that moment, so a new choice needs
                      // no change to pages_.
                      KQPagedList::ExtraFields fields;
                      for (size_t i = 0; i < filters_.size(); ++i)
                          fields.leading.emplace_back(filters_[i].header, values_[i]);
                      return fields;
                  },
              .take =
                  [this](const nlohmann::json& userInfo, KQPagedList::Placement placement) {
                      return KQTakeRecords(rows_.records, userInfo, placement);
                  },
              .rowCount = [this] { return rows_.records.size(); },
              .answered =
                  [this](const nlohmann::json& envelope, bool firstPage, bool carried) {
                      // Only a first page that was not carried reaches the subclass; later pages
                      // pass by without a word from here.
                      if (firstPage && !carried) firstPageRefused(envelope);
                  }}) {}

// The options stay empty on purpose: that is what makes chooseFilter load the company's positions
// and choose store an id.
KQCandidateFilterListController::Filter KQCandidateFilterListController::positionFilter(std::string outlet) {
    return {.outlet = std::move(outlet),
            .caption = "职位",
            .chooserTitle = "选择职位",
            .header = "PositionManagementId"};
}

// The option's own text is the value sent: "兼职" goes out as JobType "兼职".
KQCandidateFilterListController::Filter KQCandidateFilterListController::typeFilter() {
    return {.outlet = "type",
            .caption = "类型",
            .chooserTitle = "选择类型",
            .options = {"全职", "兼职", "实习"},
            .header = "JobType"};
}

KQCandidateFilterListController::Filter KQCandidateFilterListController::genderFilter() {
    return {.outlet = "genderItem",
            .caption = "性别",
            .chooserTitle = "选择性别",
            .options = {"男", "女"},
            .header = "Gender",
            .genderCode = true};
}

void KQCandidateFilterListController::viewDidLoad() {
    setTitle(title_);
    auto root = view();
    root->setBackgroundColor(ui::Color::groupTableViewBackground());
    const ui::Rect bounds = root->bounds();
    auto bar = std::make_shared<ui::View>(ui::Rect::make(0, 0, bounds.width(), kFilterBarHeight));
    bar->setBackgroundColor(ui::Color::white());
    bar->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    root->addSubview(bar);
    // Equal shares of the bar: four filters on a width of 320 get 80 each, the third starting at
    // 160.
    const double width = bounds.width() / static_cast<double>(filters_.size());
    for (size_t i = 0; i < filters_.size(); ++i) {
        // Captured by value below, since the tap comes long after the loop has ended.
        const int index = static_cast<int>(i);
        const ui::Rect frame = ui::Rect::make(width * static_cast<double>(i), 0, width, kFilterBarHeight);
        auto control = KQFormControls::button(
            *bar, "filter" + std::to_string(i), frame, "",
            base::whileAlive(*this,
                             [index](KQCandidateFilterListController& list) { list.chooseFilter(index); }));
        auto caption =
            KQFormControls::label(*control, filters_[i].outlet, ui::Rect::make(0, 0, width, kFilterBarHeight),
                                  14, ui::Color::darkGray(), ui::TextAlignment::Center);
        caption->setText(filters_[i].caption);
        // The label covers its whole control, so it must let touches through or the filter could
        // not be tapped.
        caption->setUserInteractionEnabled(false);
        captions_[i] = caption;
    }
    // One point stays free under the bar: in a view 568 high the table starts at 45 and is 523
    // high.
    auto table = makeTable(
        ui::Rect::make(0, kFilterBarHeight + 1, bounds.width(), bounds.height() - kFilterBarHeight - 1));
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    setUpTable(rows_.heightForRow());
    pages_.attach(*this, table);
    pages_.start();
}

void KQCandidateFilterListController::viewWillAppear(bool animated) {
    KQTableScreen::viewWillAppear(animated);
    if (isNeedRefresh_) {
        // Cleared first, so that coming back later without a new choice keeps the list and its
        // scrolled pages.
        isNeedRefresh_ = false;
        // The old rows go and the table is reloaded before the restart, so the table's count
        // matches the records while the new first page is awaited.
        rows_.records.clear();
        tableView()->reloadData();
        pages_.reset();
    }
    // An invitation sent meanwhile shows.
    tableView()->reloadData();
}

void KQCandidateFilterListController::chooseFilter(int index) {
    if (index < 0 || index >= static_cast<int>(filters_.size())) return;
    const Filter& filter = filters_[static_cast<size_t>(index)];
    auto chooser = makeChooser();
    chooser->titleStr = filter.chooserTitle;
    if (filter.options.empty()) {
        chooser->setLoadsPositions(true);
    } else {
        // The entry for no restriction leads, so the gender chooser gets three entries from two
        // options.
        std::vector<std::string> options{KQFilterChooserController::kAll};
        options.insert(options.end(), filter.options.begin(), filter.options.end());
        chooser->setDataArr(options);
    }
    chooser->myBlock = base::whileAlive(
        *this, [index](KQCandidateFilterListController& list, const std::string& text,
                       const std::optional<std::string>& ID) { list.choose(index, text, ID); });
    if (auto navigation = navigationController()) navigation->pushViewController(chooser, true);
}

// The index is not checked again: chooseFilter has done so before handing it to the chooser's
// block.
void KQCandidateFilterListController::choose(int index, const std::string& text,
                                             const std::optional<std::string>& ID) {
    const auto i = static_cast<size_t>(index);
    const Filter& filter = filters_[i];
    // Must be tested before genderCode below: otherwise the entry for no restriction, not being
    // "男", would be sent as "0". For positions the id alone decides, and a missing id clears the
    // value.
    const bool all = text == KQFilterChooserController::kAll;
    if (filter.options.empty())
        values_[i] = ID.value_or("");
    else if (all)
        values_[i].clear();
    else if (filter.genderCode)
        values_[i] = text == "男" ? "1" : "0";
    else
        values_[i] = text;
    if (auto caption = captions_[i].lock()) caption->setText(all ? filter.caption : text);
    // Only noted here; the request waits for viewWillAppear.
    isNeedRefresh_ = true;
}

std::function<void()> KQCandidateFilterListController::reloadWhenShownAgain() {
    return base::whileAlive(*this, [](KQCandidateFilterListController& list) { list.isNeedRefresh_ = true; });
}

// An index out of range throws std::out_of_range; a negative one becomes a huge size_t and throws
// as well.
const std::string& KQCandidateFilterListController::filterValue(int index) const {
    return values_.at(static_cast<size_t>(index));
}

// Null until viewDidLoad has made the labels, and again once they are gone.
std::shared_ptr<ui::Label> KQCandidateFilterListController::captionLabel(int index) const {
    return captions_.at(static_cast<size_t>(index)).lock();
}
