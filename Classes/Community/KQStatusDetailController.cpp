/*
 * Loads one status by its ids and shows it as a single table row, with a reply bar that follows
 * the keyboard. An accepted answer goes from statusAnswered to show, which measures the model into
 * the layout record, installs the model's callbacks and reloads the table; the cell and the row
 * height both come from that record. The screen owns the record, the record the model and the
 * model the callbacks, so these hold the screen weakly. The ids must be set before the view loads,
 * since viewDidLoad starts the first request.
 */
#include "Classes/Community/KQStatusDetailController.h"

#include <nlohmann/json.hpp>

#include "Classes/Community/KQReplyView.h"
#include "Classes/Community/KQStatusDetailCell.h"
#include "Classes/Community/KQStatusDetailFrame.h"
#include "Classes/Community/KQStatusModel.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/lists/KQHeaderRefresh.h"
#include "Classes/Kit/lists/KQPagedList.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RecordMapper.h"
#include "platform/base/WhileAlive.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

void KQStatusDetailController::registerStoryboard() {
    ui::Storyboard::registerStoryboard(kStoryboard,
                                       [] { return std::make_shared<KQStatusDetailController>(); });
}

// The observer is registered under this raw pointer, so it has to go before the object does.
KQStatusDetailController::~KQStatusDetailController() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
}

// Creates the record on demand, so callers get a non-null pointer even before the first load; its
// status is null until then.
const std::shared_ptr<KQStatusDetailFrame>& KQStatusDetailController::statusF() {
    if (!statusF_) statusF_ = std::make_shared<KQStatusDetailFrame>();
    return statusF_;
}

// Unlike statusF(), asking here creates nothing: null means that no status has loaded yet.
std::shared_ptr<KQStatusModel> KQStatusDetailController::status() const {
    return statusF_ ? statusF_->status() : nullptr;
}

void KQStatusDetailController::viewDidLoad() {
    setTitle(kTitle);
    auto root = view();
    const ui::Rect bounds = root->bounds();
    auto table = std::make_shared<ui::TableView>(bounds, ui::TableViewStyle::Plain);
    table->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    table->setBackgroundColor(ui::Color::groupTableViewBackground());
    table->separatorStyle = ui::TableViewCellSeparatorStyle::None;
    // shared_from_this needs the screen to be owned by a shared_ptr, as the storyboard factory's
    // make_shared provides. The table gets weak references only, so it does not keep its own
    // controller alive.
    auto self = std::static_pointer_cast<KQStatusDetailController>(shared_from_this());
    table->setDataSource(std::weak_ptr<ui::TableViewDataSource>(self));
    table->setDelegate(std::weak_ptr<ui::TableViewDelegate>(self));
    root->addSubview(table);
    // The view tree keeps the table alive; this weak reference is why users of tableView() check
    // for null.
    tableView_ = table;

    replyView_ = KQReplyView::addResting(*root);

    getData();
    std::weak_ptr<KQStatusDetailController> weakSelf = self;
    table->setRefreshHeader(KQHeaderRefresh::make([weakSelf] {
        if (auto strong = weakSelf.lock()) strong->getData();
    }));
    base::NotificationCenter::defaultCenter().addObserver(
        this, ui::kKeyboardWillChangeFrameNotification, [weakSelf](const base::Notification& notification) {
            if (auto strong = weakSelf.lock()) strong->keyboardDidChangeFrame(notification);
        });
}

void KQStatusDetailController::getData() {
    // The status comes whole, with all its comments (up to the page size) in one answer.
    static const KQPagePolicy statusPolicy{
        .service = KQService::Community,
        .controller = "CommunityContacts",
        .action = kLoadAction,
        .style = KQPagePolicy::Style::PageSizeOnly,
        .pageSize = kPageSize,
        .busyText = kBusyText,
        .loadsMore = false,
        .lowerCamelPagingKeys = true,
    };
    // Both callbacks go through whileAlive, as the answer can arrive after the screen has been
    // closed.
    KQPagedList::requestFirstPage(
        statusPolicy, {.leading = {{"dynamicId", statusID_}, {"sourceDynamicId", sourceDynamicId_}}},
        base::whileAlive(*this, &KQStatusDetailController::statusAnswered),
        base::whileAlive(*this, [](KQStatusDetailController& screen) {
            screen.endRefreshing();
            KQProgressHUD::showCustomViewNotNetWorkToView(screen.view().get());
        }));
}

void KQStatusDetailController::statusAnswered(const nlohmann::json& envelope) {
    // Comes before the test of the answer, so the pull-to-refresh indicator stops on a refusal as
    // well.
    endRefreshing();
    if (!KQBackendRequest::accepted(envelope)) {
        // What showed stays.
        KQProgressHUD::showMessageWithoutImage(kRefusedText);
        return;
    }
    KQProgressHUD::hideCustomViewNotNetWorkForView(view().get());
    show(std::make_shared<KQStatusModel>(
        base::recordFromJson<KQStatusModel>(KQBackendRequest::lastUserInfo(envelope))));
}

void KQStatusDetailController::endRefreshing() {
    auto table = tableView();
    // The first load is started before viewDidLoad attaches the header, hence the check for one.
    if (table && table->refreshHeader()) table->refreshHeader()->endRefreshing();
}

void KQStatusDetailController::show(std::shared_ptr<KQStatusModel> status) {
    // Lines rebuilt from here on name every liker.
    status->isCheckDetailStatus = true;
    // Layout has to precede the reload, because the row height and the cell are read from the
    // record filled here. A reload gives a new model, which is why the blocks are installed each
    // time.
    statusF()->setStatus(status);
    installBlocks(*status);
    if (auto table = tableView()) table->reloadData();
}

void KQStatusDetailController::installBlocks(KQStatusModel& status) {
    std::weak_ptr<KQStatusDetailController> weakSelf =
        std::static_pointer_cast<KQStatusDetailController>(shared_from_this());
    // The changed status is measured again before its row is reloaded, since a change in its
    // comments or likes can alter the height.
    status.myBlock = [weakSelf](const std::shared_ptr<KQStatusModel>& changed, int64_t row) {
        auto screen = weakSelf.lock();
        if (!screen) return;
        screen->statusF()->setStatus(changed);
        if (auto table = screen->tableView())
            table->reloadRowsAtIndexPaths({ui::IndexPath::forRow(int(row), 0)},
                                          ui::TableViewRowAnimation::Automatic);
    };
    // Only prepares the reply bar for the given comment; does nothing if the screen or the bar is
    // gone.
    status.replyBlock = [weakSelf](const std::shared_ptr<KQStatusModel>& asked, int64_t row,
                                   int64_t comment) {
        auto screen = weakSelf.lock();
        if (auto reply = screen ? screen->replyView() : nullptr) reply->prepare(asked, row, comment);
    };
    status.deleteStatusBlock = [weakSelf](const std::string& statusId) {
        auto screen = weakSelf.lock();
        if (!screen) return;
        KQProgressHUD::showSuccess(kDeletedText);
        // Set before the pop: viewDidDisappear would otherwise hand the deleted status back to the
        // opener. The locked screen pointer keeps the controller alive through the pop, so
        // deleteStatusBlock_ can still be called after it.
        screen->readyDelete_ = true;
        if (auto navigation = screen->navigationController()) navigation->popViewControllerAnimated(true);
        if (screen->deleteStatusBlock_) screen->deleteStatusBlock_(statusId);
    };
}

void KQStatusDetailController::viewDidDisappear(bool animated) {
    ui::ViewController::viewDidDisappear(animated);
    // Only a status that loaded goes back: an empty one would empty the opener's row.
    if (auto shown = status(); shown && !readyDelete_ && refreshDataBlock_)
        refreshDataBlock_(shown, indexPath_);
    view()->endEditing(true);
}

void KQStatusDetailController::keyboardDidChangeFrame(const base::Notification& notification) {
    if (auto reply = replyView()) reply->followKeyboard(*view(), notification);
}

int KQStatusDetailController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    // No row exists until a status has loaded, which keeps the table from asking for a cell or
    // height of an empty record.
    return status() ? 1 : 0;
}

std::shared_ptr<ui::TableViewCell> KQStatusDetailController::tableViewCellForRowAtIndexPath(
    ui::TableView& table, const ui::IndexPath&) {
    auto cell = KQStatusDetailCell::cellWithTableView(table);
    cell->setStatusFrame(statusF());
    return cell;
}

std::optional<double> KQStatusDetailController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                 const ui::IndexPath&) {
    // Already computed by setStatus, so scrolling measures no text.
    return statusF()->cellHeight;
}

void KQStatusDetailController::scrollViewWillBeginDragging(ui::ScrollView&) {
    // Closing the keyboard changes its frame, and that notification reaches the reply bar through
    // keyboardDidChangeFrame.
    view()->endEditing(true);
}
