/*
 * Turns a navigation bar's title view into a keyword search. A nib builder makes the field and the
 * count label, and installAsTitleView ties them to a host screen. editBegin saves the text, the
 * count and the host's right button, then lays a list over the host; editChange filters the names
 * copied from KQPositionClassificationsModel into the rows of that list. Picking a row or pressing
 * return runs searchKeyWordBlock and then cancel, which writes the saved state back. That order
 * matters, because the block can change the text that cancel restores.
 */
#include "Classes/Jobs/KQZhaopinSearchTextView.h"

#include "Classes/Jobs/KQPositionClassificationsModel.h"
#include "platform/base/Text.h"
#include "platform/ui/BarItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/ViewController.h"

// Builds the view in code for the nib registry. It is a friend of the view because it fills the
// private weak pointers to the label and the field.
struct KQZhaopinSearchTextViewNib {
    static std::shared_ptr<ui::View> build() {
        auto view = std::make_shared<KQZhaopinSearchTextView>(ui::Rect::make(0, 0, 285, 32));
        view->setAutoresizingMask(ui::AutoresizingFlexibleWidth);

        // At 285 wide the field takes 0 to 210 and the count 215 to 285. The masks give extra
        // width to the field: at 325 the field is 250 wide and the count starts at 255.
        auto count = std::make_shared<ui::Label>(ui::Rect::make(215, 0, 70, 32));
        count->setAccessibilityLabel("postCountLabel");
        count->setFont(ui::Font::systemFont(12));
        count->setTextColor(ui::Color::white());
        count->setTextAlignment(ui::TextAlignment::Right);
        count->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
        view->addSubview(count);
        view->postCountLabel_ = count;

        auto field = std::make_shared<ui::TextField>(ui::Rect::make(0, 0, 210, 32));
        field->setAccessibilityLabel("searchTextField");
        field->font = ui::Font::systemFont(14);
        field->textColor = ui::Color::white();
        // A light band on the bar, so that the white text and placeholder read on it.
        field->setBackgroundColor(ui::Color::white(1, 0.25));
        field->layer().cornerRadius = 4;
        field->setLeftView(std::make_shared<ui::View>(ui::Rect::make(0, 0, 8, 32)));
        field->leftViewMode = ui::TextFieldViewMode::Always;
        field->clearButtonMode = ui::TextFieldViewMode::WhileEditing;
        field->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
        // The view holds the field as a subview and the field holds these handlers, so a strong
        // pointer here would close a cycle and keep both alive.
        std::weak_ptr<KQZhaopinSearchTextView> weakView = view;
        field->addTarget(view.get(), ui::ControlEventEditingDidBegin, [weakView](ui::Control&) {
            if (auto owner = weakView.lock()) owner->editBegin();
        });
        field->addTarget(view.get(), ui::ControlEventEditingChanged, [weakView](ui::Control&) {
            if (auto owner = weakView.lock()) owner->editChange();
        });
        field->addTarget(view.get(), ui::ControlEventEditingDidEnd, [weakView](ui::Control&) {
            if (auto owner = weakView.lock()) owner->editEnd();
        });
        view->addSubview(field);
        view->searchTextField_ = field;
        return view;
    }
};

namespace {

// The bar reads a screen's items when the screen comes on top; one changed while it is there is
// shown by asking the bar again.
void setRightBarButtonItem(const std::weak_ptr<ui::ViewController>& host,
                           std::shared_ptr<ui::BarButtonItem> item) {
    auto screen = host.lock();
    // Both callers pass the host weakly through an animation block, so a host that is already gone
    // is simply skipped.
    if (!screen) return;
    screen->navigationItem().setRightBarButtonItem(std::move(item));
    if (auto navigation = screen->navigationController()) navigation->navigationBar()->syncItems();
}

}  // namespace

std::shared_ptr<KQZhaopinSearchTextView> KQZhaopinSearchTextView::loadFromNib() {
    // The builder is registered on first use, so callers need no setup step; later calls find the
    // name and go straight to loading.
    if (!ui::Nib::isRegistered(kNibName)) ui::Nib::registerNib(kNibName, &KQZhaopinSearchTextViewNib::build);
    return std::dynamic_pointer_cast<KQZhaopinSearchTextView>(ui::Nib::loadNibNamed(kNibName));
}

std::shared_ptr<KQZhaopinSearchTextView> KQZhaopinSearchTextView::installAsTitleView(
    ui::ViewController& host, const std::string& placeholder, ui::ReturnKeyType returnKey,
    std::function<void(const std::string&)> search) {
    auto field = loadFromNib();
    if (!field) return nullptr;
    field->setBounds(ui::Rect::make(0, 0, 285, 32));
    // The host must already be owned by a shared_ptr, or shared_from_this throws; this rules out a
    // call from the host's constructor. The field keeps the host only weakly.
    field->setTargetVC(host.shared_from_this());
    if (auto text = field->searchTextField()) {
        text->setPlaceholder(placeholder);
        text->placeholderColor = ui::Color::white();
        text->returnKeyType = returnKey;
    }
    std::weak_ptr<KQZhaopinSearchTextView> weakField = field;
    // The block is stored in the field itself, hence the weak pointer to it. The keyword is saved
    // after search has run, so it replaces whatever search passed to setOrigSearchText.
    field->searchKeyWordBlock = [weakField, search = std::move(search)](const std::string& keyword) {
        if (search) search(keyword);
        if (auto view = weakField.lock()) view->setOrigSearchText(keyword);
    };
    host.navigationItem().titleView = field;
    return field;
}

void KQZhaopinSearchTextView::showSearchText(const std::string& text) {
    if (auto field = searchTextField()) field->setText(text);
}

void KQZhaopinSearchTextView::showCount(int count) {
    if (auto label = postCountLabel()) label->setText(base::text::format("共%i个职位", count));
}

void KQZhaopinSearchTextView::editBegin() {
    // A second begin before cancel must not save again: it would take the blanked count and the
    // "取消" item as the originals, and cancel could no longer bring back the real ones.
    if (isSearchStatus_) return;
    isSearchStatus_ = true;
    auto field = searchTextField();
    auto count = postCountLabel();
    auto host = targetVC();

    origSearchText_ = field ? field->text() : std::string();
    origCountText_ = count ? count->text() : std::string();
    if (count) count->setText("");
    origRightBarButtonItem_ = host ? host->navigationItem().rightBarButtonItem() : nullptr;
    auto self = std::dynamic_pointer_cast<KQZhaopinSearchTextView>(shared_from_this());
    // As the field's delegate from here on, this view receives the return key in
    // textFieldShouldReturn.
    if (field) field->setDelegate(self);

    auto& model = KQPositionClassificationsModel::shareInstance();
    // allItems_ is a copy, so filtering does not depend on the model's list staying the same. When
    // the model has no names yet, allItems_ stays empty until the load succeeds, and keystrokes
    // before that find nothing.
    if (model.allPosition()) {
        allItems_ = *model.allPosition();
    } else {
        allItems_.clear();
        // The list already showing keeps its rows; the next keystroke searches the new names.
        std::weak_ptr<KQZhaopinSearchTextView> weakSelf = self;
        model.loadDataWithSuccess([weakSelf] {
            auto view = weakSelf.lock();
            const auto& names = KQPositionClassificationsModel::shareInstance().allPosition();
            if (view && names) view->allItems_ = *names;
        });
    }

    // Without a host the edit still has its saved text and count, but there is no list and no "取消"
    // item; cancel and editChange therefore test tableView_ first.
    if (!host) return;
    auto& hostView = *host->view();
    tableView_ = std::make_shared<ui::TableView>(
        ui::Rect::make(0, 0, hostView.bounds().width(), hostView.bounds().height()),
        ui::TableViewStyle::Plain);
    tableView_->setAccessibilityLabel("suggestions");
    tableView_->setDataSource(self);
    tableView_->setDelegate(self);
    tableView_->setTableFooterView(std::make_shared<ui::View>());
    tableView_->setBackgroundColor(ui::Color::rgb(0, 0, 0, 0.6));
    hostView.addSubview(tableView_);

    std::weak_ptr<KQZhaopinSearchTextView> weakSelf = self;
    // The item can outlive this view in the host's navigation item, so its handler holds the view
    // weakly.
    auto cancelItem = ui::BarButtonItem::withTitle("取消", [weakSelf](ui::BarButtonItem&) {
        if (auto view = weakSelf.lock()) view->cancel();
    });
    std::weak_ptr<ui::ViewController> weakHost = host;
    ui::View::animate(kAnimationDuration,
                      [weakHost, cancelItem] { setRightBarButtonItem(weakHost, cancelItem); });
}

// Rebuilds the rows from allItems_ on each change, so deleting a character brings names back.
// Matches keep the order of allItems_, and letter case is ignored: "java" finds "Java".
void KQZhaopinSearchTextView::editChange() {
    auto field = searchTextField();
    const std::string text = field ? field->text() : std::string();
    searchResults_.clear();
    for (const auto& name : allItems_) {
        if (base::text::containsInsensitive(name, text)) searchResults_.push_back(name);
    }
    if (tableView_) tableView_->reloadData();
}

// Also the common end of a confirmed search. If the field showed "A" and the user typed "B", "取消"
// brings "A" back; after a confirmed "B" whose block called setOrigSearchText("B"), the same line
// writes "B".
void KQZhaopinSearchTextView::cancel() {
    isSearchStatus_ = false;
    if (auto count = postCountLabel()) count->setText(origCountText_);
    if (auto field = searchTextField()) field->setText(origSearchText_);
    // The animation block gets its own copies of the host pointer and the saved item, so it does
    // not need this view to stay alive.
    std::weak_ptr<ui::ViewController> weakHost = targetVC_;
    auto orig = origRightBarButtonItem_;
    ui::View::animate(kAnimationDuration, [weakHost, orig] { setRightBarButtonItem(weakHost, orig); });
    if (tableView_) {
        tableView_->removeFromSuperview();
        tableView_.reset();
    }
    if (auto field = searchTextField()) field->resignFirstResponder();
    endEditing(true);
}

int KQZhaopinSearchTextView::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(searchResults_.size());
}

std::shared_ptr<ui::TableViewCell> KQZhaopinSearchTextView::tableViewCellForRowAtIndexPath(
    ui::TableView& tableView, const ui::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kCellIdentifier);
    auto label = cell->textLabel();
    label->setTextColor(ui::Color::rgb255(51, 51, 51));
    label->setFont(ui::Font::systemFont(16));
    // A negative row turns into a huge size_t, so the one comparison below covers both ends. A row
    // out of range gets an empty text, which also wipes what a reused cell showed before.
    const auto row = static_cast<size_t>(indexPath.row);
    label->setText(row < searchResults_.size() ? searchResults_[row] : std::string());
    return cell;
}

void KQZhaopinSearchTextView::tableViewDidSelectRowAtIndexPath(ui::TableView&,
                                                               const ui::IndexPath& indexPath) {
    const auto row = static_cast<size_t>(indexPath.row);
    if (row >= searchResults_.size()) return;
    // The block may replace the results and with them this list.
    const std::string name = searchResults_[row];
    // The block may make the host drop this view; the extra reference keeps it alive until cancel
    // has finished.
    auto keepAlive = shared_from_this();
    if (searchKeyWordBlock) searchKeyWordBlock(name);
    cancel();
}

bool KQZhaopinSearchTextView::textFieldShouldReturn(ui::TextField& field) {
    auto keepAlive = shared_from_this();
    // The keyword is read before cancel, which overwrites the field with the saved text.
    if (searchKeyWordBlock) searchKeyWordBlock(field.text());
    cancel();
    return true;
}
