/*
 * Shows a search form above a list of past searches and opens a results screen with the chosen
 * criteria. The area and time choices live in their rows' labels and are read back from there when
 * the search button is tapped, while a job type goes into searchModel_ as soon as its button is
 * tapped. The history is read again at each viewWillAppear, and a tap on one of its rows opens the
 * results with that entry, bypassing the form. Texts, scene names and the history path come from
 * settings_.
 */
#include "Classes/Kit/forms/KQSearchFormController.h"

#include <algorithm>
#include <cstdio>

#include "Classes/Kit/forms/KKAreaPicker.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/lists/KQSearchHistoryCell.h"
#include "Classes/Kit/models/KQSearchHistory.h"
#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "Classes/Kit/models/KQShowsSearchResults.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/base/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

namespace {

constexpr double kSearchFormMargin = 15;
constexpr double kSearchFormGap = 10;
constexpr double kSearchFormKeywordBandHeight = 54;
constexpr double kSearchFormRowHeight = 44;
constexpr double kSearchFormJobTypeBandHeight = 50;
constexpr double kSearchFormJobTypeCaptionWidth = 75;
constexpr double kSearchFormJobTypeButtonHeight = 30;
constexpr double kSearchFormJobTypeButtonGap = 8;
constexpr double kSearchFormButtonHeight = 40;
constexpr double kSearchFormHistoryRowHeight = 54;
constexpr double kSearchFormFooterHeight = 64;

const ui::Color kSearchFormCaptionColor = ui::Color::rgb255(51, 51, 51);
const ui::Color kSearchFormValueColor = ui::Color::rgb255(102, 102, 102);
// The rows of the form part as a table's rows do.
const ui::Color kSearchFormSeparatorColor = ui::Color::rgb255(200, 199, 204);

// A missing part, an empty one and an explicit kAny all count as no restriction, so callers need
// not tell them apart. After a true result the optional holds a value and can be dereferenced.
bool searchFormRestricts(const std::optional<std::string>& part) {
    return part && !part->empty() && *part != KQSearchFormController::kAny;
}

// A white band across the header, the rows of the form sit on.
std::shared_ptr<ui::View> searchFormBand(ui::View& header, double y, double height) {
    // The width is the header's at this moment; the flexible width mask carries later changes.
    auto view = std::make_shared<ui::View>(ui::Rect::make(0, y, header.bounds().width(), height));
    view->setBackgroundColor(ui::Color::white());
    view->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    header.addSubview(view);
    return view;
}

// Both looks are set once, per control state, so a later setSelected is enough to switch colours
// and background.
void styleSearchFormJobTypeButton(ui::Button& button) {
    button.titleLabel()->setFont(ui::Font::systemFont(14));
    button.setTitleColor(kSearchFormCaptionColor);
    button.setTitleColor(ui::Color::white(), ui::ControlStateSelected);
    button.setBackgroundImage(ui::Image::withColor(ui::Color::white()));
    button.setBackgroundImage(ui::Image::withColor(KQThemeColor()), ui::ControlStateSelected);
    button.layer().cornerRadius = 4;
    button.layer().borderWidth = 1;
    button.layer().borderColor = ui::Color::groupTableViewBackground();
    // Clips the square background image to the rounded corners.
    button.layer().masksToBounds = true;
}

}  // namespace

const std::vector<std::string>& KQSearchFormController::jobTypeTitles() {
    // The order matters: kAny comes first because buildHeader selects button 0 and viewDidLoad
    // starts the model's jobType at kAny. The titles are also the values stored in the model.
    static const std::vector<std::string> titles = {kAny, "全职", "兼职", "实习"};
    return titles;
}

std::optional<std::string> KQSearchFormController::pageName() const {
    return settings_.pageName;
}

// Turns the area row's text back into a starting point for the picker. One to three parts fill
// province, city and area in that order, so "广东-深圳" sets the first two and leaves the area unset.
// Empty text means kAny as the province, and text with more than three parts gives an address with
// nothing filled in.
KKAdrress KQSearchFormController::defaultAddressForArea(const std::string& areaText) {
    KKAdrress address;
    if (areaText.empty()) {
        address.provice = kAny;
        return address;
    }
    const std::vector<std::string> parts = base::text::split(areaText, "-");
    if (parts.size() > 3) return address;
    address.provice = parts[0];
    if (parts.size() > 1) address.city = parts[1];
    if (parts.size() > 2) address.area = parts[2];
    return address;
}

// Goes from the narrowest part outwards and stops at the first that restricts the search. Province
// "广东", city "深圳" and area kAny give "广东-深圳"; with the city at kAny too, just "广东". The result is
// in the form defaultAddressForArea splits again.
std::string KQSearchFormController::areaTextForAddress(const KKAdrress& address) {
    const std::string province = address.provice.value_or("");
    if (searchFormRestricts(address.area))
        return province + "-" + address.city.value_or("") + "-" + *address.area;
    if (searchFormRestricts(address.city)) return province + "-" + *address.city;
    return province;
}

KQSearchFormController::KQSearchFormController(KQSearchFormSettings settings)
    : settings_(std::move(settings)) {}

void KQSearchFormController::viewDidLoad() {
    setTitle(settings_.title);
    auto& root = *view();
    root.setBackgroundColor(ui::Color::groupTableViewBackground());

    // The height starts at 0 because buildHeader finds it by adding up the rows, and sets it at
    // its end.
    auto header = std::make_shared<ui::View>(ui::Rect::make(0, 0, root.bounds().width(), 0));
    header->setAccessibilityLabel("headerView");
    header->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    root.addSubview(header);
    headerView_ = header;
    buildHeader(*header);
    // The action holds the controller weakly. The recognizer belongs to a view inside the
    // controller's own view, so a strong pointer here would be a cycle.
    auto tap = std::make_shared<ui::TapGestureRecognizer>(
        [action = KQFormControls::action(*this, &KQSearchFormController::finishInput)](
            ui::GestureRecognizer&) { action(); });
    // Taps on the field, the rows and the buttons must still reach them.
    tap->setCancelsTouchesInView(false);
    header->addGestureRecognizer(tap);

    // Read after buildHeader, which has by now given the header its full height; earlier the table
    // would lie over the form. The max keeps the table's height from going negative when the
    // screen is shorter than the header.
    const double top = header->frame().maxY();
    auto table = std::make_shared<ui::TableView>(
        ui::Rect::make(0, top, root.bounds().width(), std::max(0.0, root.bounds().height() - top)));
    table->setAccessibilityLabel("tableView");
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    table->setBackgroundColor(ui::Color::groupTableViewBackground());
    table->separatorStyle = ui::TableViewCellSeparatorStyle::SingleLine;
    table->separatorColor = ui::Color::groupTableViewBackground();
    table->separatorInset = kNoInsets;
    table->layoutMargins = kNoInsets;
    KQSearchHistoryCell::registerWithTable(*table);
    // The controller must already be owned by a shared_ptr here. The table sits in the
    // controller's view, so it gets the controller as data source and delegate through weak
    // pointers.
    auto self = std::static_pointer_cast<KQSearchFormController>(shared_from_this());
    table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    root.addSubview(table);
    tableView_ = table;
    buildFooter(*table);

    // jobTypeBtnClick and searchBtnClick use this model without a null check, relying on
    // viewDidLoad having run. Its jobType matches the button buildHeader has selected.
    searchModel_ = std::make_shared<KQSearchPositonModel>();
    searchModel_->jobType = kAny;
}

// Stacks the form from the top with a running y, which each block moves past itself. With the
// constants above, the keyword band starts at 10, the choice rows at 74 and 118, the job types at
// 172 and the search button at 242, and the header ends at 302.
void KQSearchFormController::buildHeader(ui::View& header) {
    const double width = header.bounds().width();
    double y = kSearchFormGap;

    // The keyword, with the magnifier at its left.
    auto keywordBand = searchFormBand(header, y, kSearchFormKeywordBandHeight);
    auto field = KQFormControls::field(*keywordBand, "searTextField",
                                       ui::Rect::make(kSearchFormMargin, 8, width - 2 * kSearchFormMargin,
                                                      kSearchFormKeywordBandHeight - 16),
                                       settings_.keywordPlaceholder);
    field->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    field->font = ui::Font::systemFont(15);
    field->placeholderColor = ui::Color::rgb255(170, 170, 170);
    field->clearButtonMode = ui::TextFieldViewMode::WhileEditing;
    KQFormControls::setSearchIcon(*field);
    searTextField_ = field;
    y += kSearchFormKeywordBandHeight + kSearchFormGap;

    // choiceRow fills area_, so showChoice can write to it only afterwards.
    choiceRow(header, y, "工作地点", "area", area_, &KQSearchFormController::chooseArea);
    showChoice(area_, kAny);
    y += kSearchFormRowHeight;
    // A half-point line along the bottom edge of the area row, from 117.5 to 118. It is added
    // after that row so that it is drawn over it.
    auto separator = std::make_shared<ui::View>(
        ui::Rect::make(kSearchFormMargin, y - 0.5, width - kSearchFormMargin, 0.5));
    separator->setBackgroundColor(kSearchFormSeparatorColor);
    separator->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    header.addSubview(separator);
    choiceRow(header, y, "发布时间", "publicTime", publicTime_, &KQSearchFormController::chooseTime);
    showChoice(publicTime_, kAny);
    y += kSearchFormRowHeight + kSearchFormGap;

    // One button per job type, the first ("不限") chosen.
    auto jobTypeBand = searchFormBand(header, y, kSearchFormJobTypeBandHeight);
    KQFormControls::label(
        *jobTypeBand, "jobTypeCaption",
        ui::Rect::make(kSearchFormMargin, 0, kSearchFormJobTypeCaptionWidth, kSearchFormJobTypeBandHeight),
        16, kSearchFormCaptionColor)
        ->setText("工作性质");
    const auto& titles = jobTypeTitles();
    const double left = kSearchFormMargin + kSearchFormJobTypeCaptionWidth;
    const double count = double(titles.size());
    // Shares what is left beside the caption among the buttons: at a width of 320, left is 90, and
    // (320 - 90 - 15 - 3 * 8) / 4 gives 47.75 points each.
    const double buttonWidth =
        (width - left - kSearchFormMargin - (count - 1) * kSearchFormJobTypeButtonGap) / count;
    for (size_t i = 0; i < titles.size(); ++i) {
        const ui::Rect frame =
            ui::Rect::make(left + double(i) * (buttonWidth + kSearchFormJobTypeButtonGap),
                           (kSearchFormJobTypeBandHeight - kSearchFormJobTypeButtonHeight) / 2, buttonWidth,
                           kSearchFormJobTypeButtonHeight);
        auto button = ui::Button::make(ui::ButtonType::Custom, frame);
        button->setTitle(titles[i]);
        button->setAccessibilityLabel("jobTypeButton");
        // The buttons share one accessibility label, so the tag, the index in jobTypeTitles, tells
        // them apart.
        button->setTag(int(i));
        styleSearchFormJobTypeButton(*button);
        button->setSelected(i == 0);
        // The method takes a ui::Button, and the action casts the sender to it unchecked; this
        // holds because the target is added to buttons alone.
        button->addTarget(this, ui::ControlEventTouchUpInside,
                          KQFormControls::action(*this, &KQSearchFormController::jobTypeBtnClick));
        jobTypeBand->addSubview(button);
        // Kept so that jobTypeBtnClick can clear the previous choice.
        jobTypeButtons_.push_back(button);
    }
    y += kSearchFormJobTypeBandHeight + 2 * kSearchFormGap;

    auto search = KQFormControls::button(
        header, "searchBtn",
        ui::Rect::make(kSearchFormMargin, y, width - 2 * kSearchFormMargin, kSearchFormButtonHeight), "搜索",
        KQFormControls::action(*this, &KQSearchFormController::searchBtnClick));
    search->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    search->setTitleColor(ui::Color::white());
    search->titleLabel()->setFont(ui::Font::boldSystemFont(17));
    search->setBackgroundColor(KQThemeColor());
    search->layer().cornerRadius = 4;
    search->layer().masksToBounds = true;
    y += kSearchFormButtonHeight + 2 * kSearchFormGap;

    // Only the height changes. viewDidLoad places the table below this frame.
    ui::Rect frame = header.frame();
    frame.size.height = y;
    header.setFrame(frame);
}

// Makes a row that looks like a table row but stands directly in the header. With no table to
// report a selection, it needs its own frame and tap recognizer. The value label is handed back
// through `value`, and the row's text is set by showChoice.
std::shared_ptr<ui::View> KQSearchFormController::choiceRow(ui::View& header, double y,
                                                            const std::string& caption,
                                                            const std::string& outlet,
                                                            std::weak_ptr<ui::Label>& value,
                                                            void (KQSearchFormController::*action)()) {
    auto row = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, outlet + "Row");
    row->setFrame(ui::Rect::make(0, y, header.bounds().width(), kSearchFormRowHeight));
    row->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    row->setAccessibilityLabel(outlet + "Row");
    row->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    row->textLabel()->setText(caption);
    row->textLabel()->setFont(ui::Font::systemFont(16));
    row->textLabel()->setTextColor(kSearchFormCaptionColor);
    auto label = row->detailTextLabel();
    label->setAccessibilityLabel(outlet);
    label->setFont(ui::Font::systemFont(15));
    label->setTextColor(kSearchFormValueColor);
    // Held weakly: the row owns the label, and the header owns the row.
    value = label;
    auto tap = std::make_shared<ui::TapGestureRecognizer>(
        [run = KQFormControls::action(*this, action)](ui::GestureRecognizer&) { run(); });
    row->addGestureRecognizer(tap);
    header.addSubview(row);
    return row;
}

// Puts the notice and the clear button in the same footer, one over the other; updateFooter shows
// exactly one of them.
void KQSearchFormController::buildFooter(ui::TableView& table) {
    const double width = table.bounds().width();
    auto foot = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, kSearchFormFooterHeight));
    foot->setAccessibilityLabel("footView");
    foot->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    auto notice = KQFormControls::label(*foot, "footLabel", foot->bounds(), 15, ui::Color::gray(),
                                        ui::TextAlignment::Center);
    notice->setText(settings_.emptyHistoryText);
    notice->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    // Centred both ways: at a width of 320 the button starts at x = 80, and 14 + 36 + 14 fills the
    // 64-point footer. The two flexible margins keep it centred when the width changes.
    auto clear = KQFormControls::button(*foot, "footBtn", ui::Rect::make((width - 160) / 2, 14, 160, 36),
                                        settings_.clearHistoryText,
                                        KQFormControls::action(*this, &KQSearchFormController::clearHistory));
    clear->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin | ui::AutoresizingFlexibleRightMargin);
    clear->setTitleColor(KQThemeColor());
    clear->titleLabel()->setFont(ui::Font::systemFont(15));
    clear->setBackgroundColor(ui::Color::white());
    clear->layer().cornerRadius = 4;
    clear->layer().borderWidth = 1;
    clear->layer().borderColor = KQThemeColor();
    footView_ = foot;
    footLabel_ = notice;
    footBtn_ = clear;
    table.setTableFooterView(foot);
}

// Every change of a choice goes through here, because a new text also needs a new layout of its
// row. Does nothing once the label is gone, which can happen while a picker block still holds the
// weak pointer.
void KQSearchFormController::showChoice(const std::weak_ptr<ui::Label>& label, const std::string& text) {
    auto shown = label.lock();
    if (!shown) return;
    shown->setText(text);
    // The value label sits in its row's content view; the row sizes it to its text.
    for (auto* view = shown->superviewPtr(); view; view = view->superviewPtr()) {
        if (auto* row = dynamic_cast<ui::TableViewCell*>(view)) {
            row->setNeedsLayout();
            break;
        }
    }
}

void KQSearchFormController::viewWillAppear(bool) {
    // The time row is written anew from time_ at each appearance, so a value stored while another
    // screen was in front shows on return; an unset one shows kAny. The area row needs no such
    // step, as the picker's block writes its label directly.
    showChoice(publicTime_, time_.value_or(kAny));
    readHistory();
}

void KQSearchFormController::viewDidAppear(bool) {
    if (!focusOnAppear_) return;
    // Cleared before focusing, so the field takes the focus at one appearance and does not grab it
    // again when the person comes back from another screen.
    focusOnAppear_ = false;
    if (auto field = searTextField()) field->becomeFirstResponder();
}

// Replaces the list with what the history file holds now. Each entry is moved into a model of its
// own, which openResults can then pass on as a shared pointer. The footer comes last because it
// depends on whether the list is empty.
void KQSearchFormController::readHistory() {
    dataArr_.clear();
    for (auto& entry : KQSearchHistory::read(settings_.historyPath()))
        dataArr_.push_back(std::make_shared<KQSearchPositonModel>(std::move(entry)));
    if (auto table = tableView()) table->reloadData();
    updateFooter();
}

// With entries, the footer is transparent and shows the clear button; without any, it is white and
// shows the notice. Called after each change of dataArr_.
void KQSearchFormController::updateFooter() {
    auto foot = footView();
    auto notice = footLabel();
    auto clear = footBtn();
    if (!foot || !notice || !clear) return;
    const bool listed = !dataArr_.empty();
    foot->setBackgroundColor(listed ? ui::Color::clear() : ui::Color::white());
    clear->setHidden(!listed);
    notice->setHidden(listed);
    if (auto table = tableView(); table && listed) table->reloadData();
}

// The picker opens at the area the row shows now, and the pick is written back as text. The label
// is the sole store of this choice until searchBtnClick reads it.
void KQSearchFormController::chooseArea() {
    finishInput();
    auto label = area();
    const KKAdrress address = defaultAddressForArea(label ? label->text() : std::string());
    // Weak, since the picker's block may run after the form is gone.
    std::weak_ptr<ui::Label> weakLabel = label;
    // The first block is empty, so the row changes only through the second, which receives the
    // picked address.
    KKAreaPicker::showPickerWithTitle(
        kAreaPickerTitle, KKAreaPicker::kAllWheels, true, address, [](KKAreaPicker&) {},
        [weakLabel](KKAreaPicker&, const KKAdrress& picked) {
            showChoice(weakLabel, areaTextForAddress(picked));
        });
}

void KQSearchFormController::chooseTime() {
    finishInput();
    if (!ui::Storyboard::performSegueWithIdentifier(shared_from_this(), settings_.timeSegue))
        std::fprintf(stderr, "search form: the time screen is not in the storyboard\n");
}

// Works as a radio group. A tap on the selected button changes nothing, so a choice cannot be
// switched off, only replaced.
void KQSearchFormController::jobTypeBtnClick(ui::Button& sender) {
    if (sender.isSelected()) return;
    // All are cleared before the sender is set; the sender is in this list too, so the other order
    // would leave none selected.
    for (const auto& button : jobTypeButtons_) button->setSelected(false);
    sender.setSelected(true);
    searchModel_->jobType = sender.currentTitle();
}

// Gathers the criteria from the controls into searchModel_, the same object at each tap. A label
// that is gone leaves its part of the model as it was.
void KQSearchFormController::searchBtnClick() {
    auto field = searTextField();
    // An empty keyword becomes kAllKeyword in the field itself, so the person sees what is
    // searched for and the read below picks it up.
    if (field && field->text().empty()) field->setText(kAllKeyword);
    finishInput();
    searchModel_->keyWord = field ? field->text() : std::string(kAllKeyword);
    if (auto label = area()) searchModel_->area = label->text();
    if (auto label = publicTime()) searchModel_->publicTime = label->text();
    openResults(searchModel_);
}

// Opens the results for the form's own model or for a history entry; the screen gets the shared
// object, not a copy made here.
void KQSearchFormController::openResults(const std::shared_ptr<KQSearchPositonModel>& criteria) {
    auto storyboard = ui::Storyboard::storyboardWithName(settings_.storyboard);
    auto screen =
        storyboard ? storyboard->instantiateViewControllerWithIdentifier(settings_.resultsScene) : nullptr;
    // A null screen casts to null, so the check below covers a missing storyboard, a missing scene
    // and a screen of another kind at once.
    auto* results = dynamic_cast<KQShowsSearchResults*>(screen.get());
    auto navigation = navigationController();
    if (!results || !navigation) {
        std::fprintf(stderr, "search form: no results screen to open\n");
        return;
    }
    // The model is set before the push, so the screen has its criteria before it is shown.
    results->setSearchModel(criteria);
    navigation->pushViewController(screen, true);
}

// Empties the list on screen first and then the stored history. Both are needed: readHistory would
// bring the rows back at the next appearance if the stored entries stayed.
void KQSearchFormController::clearHistory() {
    dataArr_.clear();
    if (auto table = tableView()) table->reloadData();
    updateFooter();
    KQSearchHistory::clear(settings_.historyPath());
}

void KQSearchFormController::finishInput() {
    // Checked first, because there is nothing to end editing in before the view is loaded. The
    // pickers and the search button call this too, so the keyboard is away before another screen
    // or picker comes up.
    if (isViewLoaded()) view()->endEditing(true);
}

int KQSearchFormController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return int(dataArr_.size());
}

std::shared_ptr<ui::TableViewCell> KQSearchFormController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const auto row = size_t(indexPath.row);
    // A row past the end gets a cell with no entry instead of reading outside the vector; the cast
    // turns a negative row into a huge one, so it fails the same test.
    return historyCell(tableView, row < dataArr_.size() ? dataArr_[row] : nullptr);
}

std::shared_ptr<ui::TableViewCell> KQSearchFormController::historyCell(
    ui::TableView& tableView, const std::shared_ptr<KQSearchPositonModel>& entry) {
    if (auto cell = KQSearchHistoryCell::cellWithTableView(tableView, entry)) return cell;
    // Without the history row's nib, a plain row still names the search.
    auto cell =
        std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, KQSearchHistoryCell::kNibName);
    if (entry) cell->textLabel()->setText(entry->keyWord.value_or(""));
    return cell;
}

std::optional<std::string> KQSearchFormController::tableViewTitleForHeaderInSection(ui::TableView&, int) {
    // Returned whatever the list holds, so an empty history still has its title above the footer's
    // notice.
    return std::string("搜索历史");
}

std::optional<double> KQSearchFormController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                               const ui::IndexPath&) {
    return kSearchFormHistoryRowHeight;
}

void KQSearchFormController::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&,
                                                                       ui::TableViewCell& cell,
                                                                       const ui::IndexPath&) {
    // Set on the cell as well as on the table, so that the separators run the full width.
    cell.separatorInset = kNoInsets;
    cell.layoutMargins = kNoInsets;
}

void KQSearchFormController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                              const ui::IndexPath& indexPath) {
    // Deselected at once, so the row is not left highlighted when the person returns from the
    // results.
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = size_t(indexPath.row);
    if (row < dataArr_.size()) openResults(dataArr_[row]);
}

// The tap that ends editing is on the header alone; dragging the history list puts the keyboard
// away as well.
void KQSearchFormController::scrollViewWillBeginDragging(ui::ScrollView&) {
    finishInput();
}
