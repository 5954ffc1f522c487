/*
 * Shows popular names and job classes as two sections of four-column grids below a search field.
 * loadView builds the views, viewDidLoad connects them and starts loadData, and the reply fills
 * data_, from which the table methods derive their sections, rows and heights. A tap on a popular
 * name or a sub-class opens the search results, while a tap on a class changes unfolding_ and
 * reloads the rows concerned. isPerson_ switches between the wording and search screens for
 * positions and those for résumés.
 */
#include "Classes/Jobs/KQZhaopinClassificationsViewController.h"

#include <algorithm>

#include "Classes/Jobs/KQSearchHeadViews.h"
#include "Classes/Jobs/KQSearchPositionViewController.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/lists/KQHeaderRefresh.h"
#include "platform/kits/Analytics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"

namespace {

constexpr int kHotSection = 0;
constexpr int kClassSection = 1;

}  // namespace

void KQZhaopinClassificationsViewController::registerScene() {
    // The scene is registered under the search screen's storyboard name, so it has to be requested
    // from there. Each request makes a new controller.
    ui::Storyboard::registerScene(KQSearchPositionViewController::kStoryboard, kScene,
                                  [] { return std::make_shared<KQZhaopinClassificationsViewController>(); });
}

void KQZhaopinClassificationsViewController::loadView() {
    auto root = std::make_shared<ui::View>(ui::Screen::main().bounds());
    root->setBackgroundColor(ui::Color::groupTableViewBackground());
    const double width = root->bounds().width();

    // The field sits in a strip of kSearchFieldHeight with 7 points free above and below; the
    // table takes the rest of the height.
    auto field = std::make_shared<ui::TextField>(ui::Rect::make(12, 7, width - 24, kSearchFieldHeight - 14));
    field->setAccessibilityLabel("searchTF");
    field->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    field->borderStyle = ui::TextBorderStyle::RoundedRect;
    field->setBackgroundColor(ui::Color::white());
    field->font = ui::Font::systemFont(14);
    root->addSubview(field);
    searchTF_ = field;

    auto table = std::make_shared<ui::TableView>(
        ui::Rect::make(0, kSearchFieldHeight, width, root->bounds().height() - kSearchFieldHeight),
        ui::TableViewStyle::Plain);
    table->setAccessibilityLabel("tableView");
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    table->setBackgroundColor(ui::Color::groupTableViewBackground());
    table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    // Both the head views and the grid cell must be registered before the table asks for them,
    // because the data source obtains them by reuse identifier.
    registerSearchHeadViews(*table);
    table->registerClass([](const std::string& id) { return KQZhaopinClassificationsTableViewCell::make(id); },
                         KQZhaopinClassificationsTableViewCell::kReuseIdentifier);
    root->addSubview(table);
    tableView_ = table;
    setView(root);
}

void KQZhaopinClassificationsViewController::viewDidLoad() {
    setTitle(isPerson_ ? "职位分类" : "人才分类");
    // The widths are taken once from the screen. Every grid row uses this one value for its
    // buttons as well as its height.
    sizes_ = KQZhaopinClassificationsTableViewCell::Sizes::forWidth(ui::Screen::main().bounds().width());
    unfolding_.selectedIndex = -1;
    auto self = std::static_pointer_cast<KQZhaopinClassificationsViewController>(shared_from_this());
    auto field = searchTF();
    KQFormControls::setSearchIcon(*field);
    field->setDelegate(std::static_pointer_cast<ui::TextFieldDelegate>(self));
    field->setPlaceholder(std::string(isPerson_ ? "请输入要搜索的职位关键字" : "请输入要搜索的简历关键字"));
    auto table = tableView();
    table->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(self));
    table->setTableFooterView(std::make_shared<ui::View>());
    loadData();
    // The table keeps the refresh header and the header keeps this closure, so a strong reference
    // would tie the screen to its own view and keep it from being freed.
    std::weak_ptr<ui::ViewController> weakSelf = self;
    table->setRefreshHeader(KQHeaderRefresh::make([weakSelf] {
        if (auto screen = std::static_pointer_cast<KQZhaopinClassificationsViewController>(weakSelf.lock()))
            screen->loadData();
    }));
}

void KQZhaopinClassificationsViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    kits::Analytics::shared().beginLogPageView(kPageName);
}

void KQZhaopinClassificationsViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    kits::Analytics::shared().endLogPageView(kPageName);
}

void KQZhaopinClassificationsViewController::loadData() {
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    KQPositionClassificationsModel::requestClasses([weakSelf](std::optional<KQPositionClassificationsModel::Data> data) {
        auto self = std::static_pointer_cast<KQZhaopinClassificationsViewController>(weakSelf.lock());
        // The reply may come after the screen is gone; it is then dropped.
        if (!self) return;
        auto table = self->tableView();
        // Without data the old list and the unfolded class stay as they are. With data, the list
        // and the index must both be settled before the reload, since cells and heights read them
        // together. If class 6 was open, it stays open with seven classes and folds with six.
        if (data) {
            self->data_ = std::move(data);
            // A class index the new list does not have is folded.
            self->unfolding_.fit(self->data_->jobtypeList);
            if (table) table->reloadData();
        }
        // Runs on failure too, otherwise the spinner would go on turning. The header is tested
        // because viewDidLoad starts the first load before it sets one.
        if (table && table->refreshHeader()) table->refreshHeader()->endRefreshing();
    });
}

std::vector<std::string> KQZhaopinClassificationsViewController::namesOf(int section) const {
    std::vector<std::string> names;
    // No names before the first successful load, which also gives zero rows.
    if (!data_) return names;
    if (section != kHotSection) return KQZhaopinClassificationsTableViewCell::namesOf(data_->jobtypeList);
    for (const auto& hot : data_->popularJob) names.push_back(hot.name);
    return names;
}

// --- Actions

void KQZhaopinClassificationsViewController::typeBtnClick(ui::Button& sender) {
    // The title is the search term, not the tag: popular names and sub-classes share this handler,
    // and their tags count in different lists.
    search(sender.currentTitle().value_or(""));
}

void KQZhaopinClassificationsViewController::jobTypeBtnClick(ui::Button& sender) {
    std::vector<ui::IndexPath> rows;
    // toggle has already moved the index when the rows are reloaded, so the table gets the new
    // heights. Going from class 1 to class 6 reloads row 1, which opens, and row 0, which closes.
    for (int row : unfolding_.toggle(sender.tag())) rows.push_back(ui::IndexPath::forRow(row, kClassSection));
    if (auto table = tableView()) table->reloadRowsAtIndexPaths(rows, ui::TableViewRowAnimation::Automatic);
}

void KQZhaopinClassificationsViewController::search(const std::string& name) {
    KQSearchPositionViewController::openResults(*this, KQSearchPositionViewController::criteriaForName(name),
                                                isPerson_);
}

bool KQZhaopinClassificationsViewController::textFieldShouldBeginEditing(ui::TextField&) {
    // The field serves as a button: a tap opens the search screen, and returning false keeps this
    // field from taking the keyboard.
    if (isPerson_) {
        KQSearchPositionViewController::pushScene(*this, KQSearchPositionViewController::kStoryboard);
    } else {
        KQSearchPositionViewController::pushScene(*this, KQSearchPositionViewController::kResumeStoryboard);
    }
    return false;
}

// --- Table

int KQZhaopinClassificationsViewController::numberOfSectionsInTableView(ui::TableView&) {
    // No sections until data is there, so that no headings stand over empty grids.
    return data_ ? 2 : 0;
}

int KQZhaopinClassificationsViewController::tableViewNumberOfRowsInSection(ui::TableView&, int section) {
    // Nine names make three rows, the last holding one button.
    return KQZhaopinClassificationsTableViewCell::rowsFor(namesOf(section).size());
}

std::shared_ptr<ui::TableViewCell> KQZhaopinClassificationsViewController::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<KQZhaopinClassificationsTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(KQZhaopinClassificationsTableViewCell::kReuseIdentifier));
    if (!cell || !data_) return cell;
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // The buttons keep these actions, so they reach the screen through a weak reference and do
    // nothing once it is gone.
    auto screen = [weakSelf] {
        return std::static_pointer_cast<KQZhaopinClassificationsViewController>(weakSelf.lock());
    };
    const bool classes = indexPath.section == kClassSection;
    // A named list rather than a temporary: both branches below are then lvalues of one type, and
    // sub refers to the sub-classes without copying them.
    const std::vector<std::string> none;
    const auto& sub = classes ? unfolding_.subClasses(data_->jobtypeList) : none;
    KQZhaopinClassificationsTableViewCell::Look look;
    look.intoContentView = true;
    look.fontSize = 14;
    look.border = false;
    KQZhaopinClassificationsTableViewCell::Action search = [screen](ui::Button& button) {
        if (auto self = screen()) self->typeBtnClick(button);
    };
    KQZhaopinClassificationsTableViewCell::Action unfold = [screen](ui::Button& button) {
        if (auto self = screen()) self->jobTypeBtnClick(button);
    };
    // Popular rows get -1 and no sub-classes, otherwise popular row 1 would unfold along with
    // class row 1. The second action is the search in both sections, as sub-class buttons appear
    // only under classes.
    cell->showRow(indexPath.row, namesOf(indexPath.section), classes ? unfolding_.selectedIndex : -1, sub, sizes_, look,
                  classes ? unfold : search, search);
    return cell;
}

std::optional<double> KQZhaopinClassificationsViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    // Has to agree with what showRow draws, so it uses the same sizes_ and unfolding_. Popular
    // rows are always 44 high; a class row with five open sub-classes is 43 + 2 * 44 = 131.
    if (indexPath.section != kClassSection || !data_) return sizes_.ch;
    return unfolding_.rowHeight(sizes_, data_->jobtypeList, indexPath.row);
}

std::optional<double> KQZhaopinClassificationsViewController::tableViewHeightForHeaderInSection(ui::TableView&, int) {
    return kHeaderHeight;
}

std::shared_ptr<ui::View> KQZhaopinClassificationsViewController::tableViewViewForHeaderInSection(
    ui::TableView& tableView, int section) {
    auto head = std::dynamic_pointer_cast<HotClassificationsHeadView>(
        tableView.dequeueReusableCellWithIdentifier(HotClassificationsHeadView::kPlainReuseIdentifier));
    // With no matching head view the section goes without one, though the height above is still
    // reserved.
    if (!head) return nullptr;
    head->imgView()->setImage(ui::Image::named(section == kHotSection ? "rmzw" : "zwfl"));
    const char* text = section == kHotSection ? (isPerson_ ? "热门职位" : "热门人才")
                                              : (isPerson_ ? "职位分类" : "人才分类");
    head->textLab()->setText(text);
    return head->wrapped();
}

void KQZhaopinClassificationsViewController::scrollViewWillBeginDragging(ui::ScrollView&) {
    view()->endEditing(true);
}
