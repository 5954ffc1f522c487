#include "Classes/Jobs/KQSearchPositionController.h"

#include <algorithm>
#include <cstdio>

#include "Classes/Jobs/KQChoosePublicTimeController.h"
#include "Classes/Kit/forms/KKAreaPicker.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/lists/KQSearchHistoryCell.h"
#include "Classes/Kit/models/KQSearchHistory.h"
#include "Classes/Kit/models/KQSearchPositonModel.h"
#include "Classes/Kit/models/KQShowsSearchResults.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/base/Text.h"
#include "platform/kits/Analytics.h"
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

constexpr const char* kPageName = "搜索职位页";
constexpr const char* kAreaPickerTitle = "省市区选择";

constexpr double kFormMargin = 15;
constexpr double kFormGap = 10;
constexpr double kKeywordBandHeight = 54;
constexpr double kRowHeight = 44;
constexpr double kJobTypeBandHeight = 50;
constexpr double kJobTypeCaptionWidth = 75;
constexpr double kJobTypeButtonHeight = 30;
constexpr double kJobTypeButtonGap = 8;
constexpr double kSearchButtonHeight = 40;
constexpr double kHistoryRowHeight = 54;
constexpr double kFooterHeight = 64;

const ui::Color kCaptionColor = ui::Color::rgb255(51, 51, 51);
const ui::Color kValueColor = ui::Color::rgb255(102, 102, 102);
// The rows of the form part as a table's rows do.
const ui::Color kSeparatorColor = ui::Color::rgb255(200, 199, 204);

bool restricts(const std::optional<std::string>& part) {
    return part && !part->empty() && *part != KQSearchPositionController::kAny;
}

// A white band across the header, the rows of the form sit on.
std::shared_ptr<ui::View> band(ui::View& header, double y, double height) {
    auto view = std::make_shared<ui::View>(ui::Rect::make(0, y, header.bounds().width(), height));
    view->setBackgroundColor(ui::Color::white());
    view->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    header.addSubview(view);
    return view;
}

void styleJobTypeButton(ui::Button& button) {
    button.titleLabel()->setFont(ui::Font::systemFont(14));
    button.setTitleColor(kCaptionColor);
    button.setTitleColor(ui::Color::white(), ui::ControlStateSelected);
    button.setBackgroundImage(ui::Image::withColor(ui::Color::white()));
    button.setBackgroundImage(ui::Image::withColor(KQThemeColor()), ui::ControlStateSelected);
    button.layer().cornerRadius = 4;
    button.layer().borderWidth = 1;
    button.layer().borderColor = ui::Color::groupTableViewBackground();
    button.layer().masksToBounds = true;
}

}  // namespace

const std::vector<std::string>& KQSearchPositionController::jobTypeTitles() {
    static const std::vector<std::string> titles = {kAny, "全职", "兼职", "实习"};
    return titles;
}

void KQSearchPositionController::registerScenes() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQSearchPositionController>(); });
    KQChoosePublicTimeController::registerScene();
    ui::Storyboard::registerSegue(kStoryboard, kTimeSegue, KQChoosePublicTimeController::kScene);
}

KKAdrress KQSearchPositionController::defaultAddressForArea(const std::string& areaText) {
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

std::string KQSearchPositionController::areaTextForAddress(const KKAdrress& address) {
    const std::string province = address.provice.value_or("");
    if (restricts(address.area)) return province + "-" + address.city.value_or("") + "-" + *address.area;
    if (restricts(address.city)) return province + "-" + *address.city;
    return province;
}

KQSearchPositionController::KQSearchPositionController() = default;

void KQSearchPositionController::viewDidLoad() {
    setTitle("搜索职位");
    auto& root = *view();
    root.setBackgroundColor(ui::Color::groupTableViewBackground());

    auto header = std::make_shared<ui::View>(ui::Rect::make(0, 0, root.bounds().width(), 0));
    header->setAccessibilityLabel("headerView");
    header->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    root.addSubview(header);
    headerView_ = header;
    buildHeader(*header);
    auto tap = std::make_shared<ui::TapGestureRecognizer>(
        [action = KQFormControls::action(*this, &KQSearchPositionController::finishInput)](
            ui::GestureRecognizer&) { action(); });
    // Taps on the field, the rows and the buttons must still reach them.
    tap->setCancelsTouchesInView(false);
    header->addGestureRecognizer(tap);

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
    auto self = std::static_pointer_cast<KQSearchPositionController>(shared_from_this());
    table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    root.addSubview(table);
    tableView_ = table;
    buildFooter(*table);

    searchModel_ = std::make_shared<KQSearchPositonModel>();
    searchModel_->jobType = kAny;
}

void KQSearchPositionController::buildHeader(ui::View& header) {
    const double width = header.bounds().width();
    double y = kFormGap;

    // The keyword, with the magnifier at its left.
    auto keywordBand = band(header, y, kKeywordBandHeight);
    auto field = KQFormControls::field(
        *keywordBand, "searTextField",
        ui::Rect::make(kFormMargin, 8, width - 2 * kFormMargin, kKeywordBandHeight - 16),
        "职位名称或公司名称");
    field->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    field->font = ui::Font::systemFont(15);
    field->placeholderColor = ui::Color::rgb255(170, 170, 170);
    field->clearButtonMode = ui::TextFieldViewMode::WhileEditing;
    KQFormControls::setSearchIcon(*field);
    searTextField_ = field;
    y += kKeywordBandHeight + kFormGap;

    choiceRow(header, y, "工作地点", "area", area_, &KQSearchPositionController::chooseArea);
    showChoice(area_, kAny);
    y += kRowHeight;
    auto separator =
        std::make_shared<ui::View>(ui::Rect::make(kFormMargin, y - 0.5, width - kFormMargin, 0.5));
    separator->setBackgroundColor(kSeparatorColor);
    separator->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    header.addSubview(separator);
    choiceRow(header, y, "发布时间", "publicTime", publicTime_, &KQSearchPositionController::chooseTime);
    showChoice(publicTime_, kAny);
    y += kRowHeight + kFormGap;

    // One button per job type, the first ("不限") chosen.
    auto jobTypeBand = band(header, y, kJobTypeBandHeight);
    KQFormControls::label(*jobTypeBand, "jobTypeCaption",
                          ui::Rect::make(kFormMargin, 0, kJobTypeCaptionWidth, kJobTypeBandHeight), 16,
                          kCaptionColor)
        ->setText("工作性质");
    const auto& titles = jobTypeTitles();
    const double left = kFormMargin + kJobTypeCaptionWidth;
    const double count = double(titles.size());
    const double buttonWidth = (width - left - kFormMargin - (count - 1) * kJobTypeButtonGap) / count;
    for (size_t i = 0; i < titles.size(); ++i) {
        const ui::Rect frame = ui::Rect::make(left + double(i) * (buttonWidth + kJobTypeButtonGap),
                                              (kJobTypeBandHeight - kJobTypeButtonHeight) / 2, buttonWidth,
                                              kJobTypeButtonHeight);
        auto button = ui::Button::make(ui::ButtonType::Custom, frame);
        button->setTitle(titles[i]);
        button->setAccessibilityLabel("jobTypeButton");
        button->setTag(int(i));
        styleJobTypeButton(*button);
        button->setSelected(i == 0);
        button->addTarget(this, ui::ControlEventTouchUpInside,
                          KQFormControls::action(*this, &KQSearchPositionController::jobTypeBtnClick));
        jobTypeBand->addSubview(button);
        jobTypeButtons_.push_back(button);
    }
    y += kJobTypeBandHeight + 2 * kFormGap;

    auto search = KQFormControls::button(
        header, "searchBtn", ui::Rect::make(kFormMargin, y, width - 2 * kFormMargin, kSearchButtonHeight),
        "搜索", KQFormControls::action(*this, &KQSearchPositionController::searchBtnClick));
    search->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    search->setTitleColor(ui::Color::white());
    search->titleLabel()->setFont(ui::Font::boldSystemFont(17));
    search->setBackgroundColor(KQThemeColor());
    search->layer().cornerRadius = 4;
    search->layer().masksToBounds = true;
    y += kSearchButtonHeight + 2 * kFormGap;

    ui::Rect frame = header.frame();
    frame.size.height = y;
    header.setFrame(frame);
}

std::shared_ptr<ui::View> KQSearchPositionController::choiceRow(
    ui::View& header, double y, const std::string& caption, const std::string& outlet,
    std::weak_ptr<ui::Label>& value, void (KQSearchPositionController::*action)()) {
    auto row = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, outlet + "Row");
    row->setFrame(ui::Rect::make(0, y, header.bounds().width(), kRowHeight));
    row->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    row->setAccessibilityLabel(outlet + "Row");
    row->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    row->textLabel()->setText(caption);
    row->textLabel()->setFont(ui::Font::systemFont(16));
    row->textLabel()->setTextColor(kCaptionColor);
    auto label = row->detailTextLabel();
    label->setAccessibilityLabel(outlet);
    label->setFont(ui::Font::systemFont(15));
    label->setTextColor(kValueColor);
    value = label;
    auto tap = std::make_shared<ui::TapGestureRecognizer>(
        [run = KQFormControls::action(*this, action)](ui::GestureRecognizer&) { run(); });
    row->addGestureRecognizer(tap);
    header.addSubview(row);
    return row;
}

void KQSearchPositionController::buildFooter(ui::TableView& table) {
    const double width = table.bounds().width();
    auto foot = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, kFooterHeight));
    foot->setAccessibilityLabel("footView");
    foot->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    auto notice = KQFormControls::label(*foot, "footLabel", foot->bounds(), 15, ui::Color::gray(),
                                        ui::TextAlignment::Center);
    notice->setText("暂无搜索记录");
    notice->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    auto clear = KQFormControls::button(
        *foot, "footBtn", ui::Rect::make((width - 160) / 2, 14, 160, 36), "清空搜索记录",
        KQFormControls::action(*this, &KQSearchPositionController::clearHistory));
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

void KQSearchPositionController::showChoice(const std::weak_ptr<ui::Label>& label, const std::string& text) {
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

void KQSearchPositionController::viewWillAppear(bool) {
    showChoice(publicTime_, time_.value_or(kAny));
    readHistory();
    kits::Analytics::shared().beginLogPageView(kPageName);
}

void KQSearchPositionController::viewDidAppear(bool) {
    if (!focusOnAppear_) return;
    focusOnAppear_ = false;
    if (auto field = searTextField()) field->becomeFirstResponder();
}

void KQSearchPositionController::viewWillDisappear(bool) {
    kits::Analytics::shared().endLogPageView(kPageName);
}

void KQSearchPositionController::readHistory() {
    dataArr_.clear();
    for (auto& entry : KQSearchHistory::read(KQSearchHistory::positionHistoryPath()))
        dataArr_.push_back(std::make_shared<KQSearchPositonModel>(std::move(entry)));
    if (auto table = tableView()) table->reloadData();
    updateFooter();
}

void KQSearchPositionController::updateFooter() {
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

void KQSearchPositionController::chooseArea() {
    finishInput();
    auto label = area();
    const KKAdrress address = defaultAddressForArea(label ? label->text() : std::string());
    std::weak_ptr<ui::Label> weakLabel = label;
    KKAreaPicker::showPickerWithTitle(
        kAreaPickerTitle, KKAreaPicker::kAllWheels, true, address, [](KKAreaPicker&) {},
        [weakLabel](KKAreaPicker&, const KKAdrress& picked) {
            showChoice(weakLabel, areaTextForAddress(picked));
        });
}

void KQSearchPositionController::chooseTime() {
    finishInput();
    if (!ui::Storyboard::performSegueWithIdentifier(shared_from_this(), kTimeSegue))
        std::fprintf(stderr, "search form: the time screen is not in the storyboard\n");
}

void KQSearchPositionController::jobTypeBtnClick(ui::Button& sender) {
    if (sender.isSelected()) return;
    for (const auto& button : jobTypeButtons_) button->setSelected(false);
    sender.setSelected(true);
    searchModel_->jobType = sender.currentTitle();
}

void KQSearchPositionController::searchBtnClick() {
    auto field = searTextField();
    if (field && field->text().empty()) field->setText(kAllKeyword);
    finishInput();
    searchModel_->keyWord = field ? field->text() : std::string(kAllKeyword);
    if (auto label = area()) searchModel_->area = label->text();
    if (auto label = publicTime()) searchModel_->publicTime = label->text();
    openResults(searchModel_);
}

void KQSearchPositionController::openResults(const std::shared_ptr<KQSearchPositonModel>& criteria) {
    auto storyboard = ui::Storyboard::storyboardWithName(kStoryboard);
    auto screen = storyboard ? storyboard->instantiateViewControllerWithIdentifier(kResultsScene) : nullptr;
    auto* results = dynamic_cast<KQShowsSearchResults*>(screen.get());
    auto navigation = navigationController();
    if (!results || !navigation) {
        std::fprintf(stderr, "search form: no results screen to open\n");
        return;
    }
    results->setSearchModel(criteria);
    navigation->pushViewController(screen, true);
}

void KQSearchPositionController::clearHistory() {
    dataArr_.clear();
    if (auto table = tableView()) table->reloadData();
    updateFooter();
    KQSearchHistory::clear(KQSearchHistory::positionHistoryPath());
}

void KQSearchPositionController::finishInput() {
    if (isViewLoaded()) view()->endEditing(true);
}

int KQSearchPositionController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return int(dataArr_.size());
}

std::shared_ptr<ui::TableViewCell> KQSearchPositionController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    const auto row = size_t(indexPath.row);
    auto entry = row < dataArr_.size() ? dataArr_[row] : nullptr;
    if (auto cell = KQSearchHistoryCell::cellWithTableView(tableView, entry)) return cell;
    // Without the history row's nib, a plain row still names the search.
    auto cell =
        std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, KQSearchHistoryCell::kNibName);
    if (entry) cell->textLabel()->setText(entry->keyWord.value_or(""));
    return cell;
}

std::optional<std::string> KQSearchPositionController::tableViewTitleForHeaderInSection(ui::TableView&, int) {
    return std::string("搜索历史");
}

std::optional<double> KQSearchPositionController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                   const ui::IndexPath&) {
    return kHistoryRowHeight;
}

void KQSearchPositionController::tableViewWillDisplayCellForRowAtIndexPath(ui::TableView&,
                                                                           ui::TableViewCell& cell,
                                                                           const ui::IndexPath&) {
    cell.separatorInset = kNoInsets;
    cell.layoutMargins = kNoInsets;
}

void KQSearchPositionController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    const auto row = size_t(indexPath.row);
    if (row < dataArr_.size()) openResults(dataArr_[row]);
}

void KQSearchPositionController::scrollViewWillBeginDragging(ui::ScrollView&) {
    finishInput();
}
