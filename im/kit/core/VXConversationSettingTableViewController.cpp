/*
 * A conversation settings screen: two switch rows and a clear-history row below a grid of members.
 * The rows are built once, on first request, and their controls call back into the screen's
 * onClick methods. Switch values are kept in fields as well as in the cells, so they can be set
 * before the rows exist. The member grid can likewise be filled or configured before the view
 * loads; sizeHeader then fits it to the screen width on appearing, on rotation and after a change
 * of members.
 */
#include "im/kit/core/VXConversationSettingTableViewController.h"

#include "im/kit/core/VXKitUtility.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RunLoop.h"
#include "platform/ui/Screen.h"

namespace {

// Runs fn on the main thread: at once there, else queued with the screen held weakly.
template <class Screen, class Fn>
void onMainQueue(Screen& screen, Fn fn) {
    // Off the main thread the caller returns before fn has run, so it can't rely on the new value
    // yet. If the screen is gone by the time the queued block runs, fn is dropped; otherwise the
    // locked pointer keeps the screen alive during the call.
    if (base::RunLoop::isMainThread()) {
        fn(screen);
        return;
    }
    std::weak_ptr<ui::ViewController> weak = screen.weak_from_this();
    base::RunLoop::main().post([weak, fn] {
        if (auto strong = weak.lock()) fn(static_cast<Screen&>(*strong));
    });
}

}  // namespace

VXConversationSettingTableViewController::VXConversationSettingTableViewController()
    : ui::TableViewController(ui::TableViewStyle::Plain) {}

VXConversationSettingTableViewController::~VXConversationSettingTableViewController() {
    // Must use the same key, this, that viewDidLoad registered with.
    base::NotificationCenter::defaultCenter().removeObserver(this);
}

const std::vector<std::shared_ptr<ui::TableViewCell>>& VXConversationSettingTableViewController::defaultCells() {
    // Later calls return the same cell objects, which is what lets the setters update a visible
    // switch through cell_isTop and cell_newMessageNotify.
    if (!defaultCells_.empty()) return defaultCells_;
    // The screen owns the cells and the cells hold these handlers, so a strong pointer here would
    // form a cycle and keep the screen from being destroyed. The screen must already be owned by a
    // shared_ptr, or the handlers would find nothing to call.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto self = [weak]() {
        return std::dynamic_pointer_cast<VXConversationSettingTableViewController>(weak.lock());
    };

    cell_isTop = std::make_shared<VXConversationSettingTableViewCell>();
    cell_isTop->label->setText(VXKitLocalizedString("SetToTop"));
    // Picks up a value set before the cell existed.
    cell_isTop->swich->setOn(switch_isTop_);
    cell_isTop->swich->addTarget(this, ui::ControlEventValueChanged, [self](ui::Control& sender) {
        if (auto s = self()) s->onClickIsTopSwitch(static_cast<ui::Switch&>(sender));
    });

    cell_newMessageNotify = std::make_shared<VXConversationSettingTableViewCell>();
    cell_newMessageNotify->label->setText(VXKitLocalizedString("NewMsgNotification"));
    cell_newMessageNotify->swich->setOn(switch_newMessageNotify_);
    cell_newMessageNotify->swich->addTarget(this, ui::ControlEventValueChanged, [self](ui::Control& sender) {
        if (auto s = self()) s->onClickNewMessageNotificationSwitch(static_cast<ui::Switch&>(sender));
    });

    auto clear = std::make_shared<VXConversationSettingClearMessageCell>();
    clear->nameLabel->setText(VXKitLocalizedString("ClearRecord"));
    clear->touchBtn->addTarget(this, ui::ControlEventTouchUpInside, [self](ui::Control& sender) {
        if (auto s = self()) s->onClickClearMessageHistory(static_cast<ui::Button&>(sender));
    });

    // This order is the row order: 0 is pin to top, 1 is message notification, 2 is clear history.
    defaultCells_ = {cell_isTop, cell_newMessageNotify, clear};
    return defaultCells_;
}

void VXConversationSettingTableViewController::setSwitch_isTop(bool on) {
    onMainQueue(*this, [on](VXConversationSettingTableViewController& s) {
        // The field is written first and unconditionally; the cell is updated just when it has
        // been built, and otherwise reads the field in defaultCells.
        s.switch_isTop_ = on;
        if (s.cell_isTop) s.cell_isTop->swich->setOn(on);
    });
}

void VXConversationSettingTableViewController::setSwitch_newMessageNotify(bool on) {
    onMainQueue(*this, [on](VXConversationSettingTableViewController& s) {
        s.switch_newMessageNotify_ = on;
        if (s.cell_newMessageNotify) s.cell_newMessageNotify->swich->setOn(on);
    });
}

void VXConversationSettingTableViewController::addUsers(
    const std::optional<std::vector<std::shared_ptr<VXUserInfo>>>& members) {
    // No value leaves the current members as they are, while an empty list replaces them with
    // none. Call this on the main thread: unlike the switch setters, it touches the views
    // directly.
    if (!members) return;
    if (!header) header = VXConversationSettingTableViewHeader::make();
    header->setUsers(*members);
    users = *members;
    // The grid reloads before the header is sized, so that the size is the new members'.
    header->reloadSections({0});
    header->reloadData();
    // Does nothing before the view has loaded; viewWillAppear sizes the header then.
    sizeHeader();
}

void VXConversationSettingTableViewController::disableDeleteMemberEvent(bool disable) {
    if (!header) header = VXConversationSettingTableViewHeader::make();
    // The header stores the permission, so the flag is inverted: disable = true gives
    // isAllowedDeleteMember = false.
    header->isAllowedDeleteMember = !disable;
}

void VXConversationSettingTableViewController::disableInviteMemberEvent(bool disable) {
    if (!header) header = VXConversationSettingTableViewHeader::make();
    header->isAllowedInviteMember = !disable;
}

void VXConversationSettingTableViewController::viewDidLoad() {
    ui::TableViewController::viewDidLoad();
    auto table = tableView();
    table->rowHeight = kRowHeight;
    table->sectionHeaderHeight = kSectionHeaderHeight;
    table->setTableFooterView(std::make_shared<ui::View>());

    // Keeps a header already made by addUsers or the two disable methods, along with its members
    // and permissions.
    if (!header) header = VXConversationSettingTableViewHeader::make();
    header->settingTableViewHeaderDelegate =
        std::dynamic_pointer_cast<VXConversationSettingTableViewHeaderDelegate>(shared_from_this());
    header->setBackgroundColor(ui::Color::white());
    // The height of 120 is provisional, giving a grid 110 high at y = 10; sizeHeader replaces both
    // heights and attaches the container to the table.
    headerView = std::make_shared<ui::View>(ui::Rect::make(0, 0, ui::Screen::main().bounds().size.width, 120));
    header->setFrame(ui::Rect::make(0, 10, headerView->bounds().size.width, headerView->bounds().size.height - 10));
    header->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    headerView->addSubview(header);

    // Observed until the screen goes (the destructor removes it).
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    base::NotificationCenter::defaultCenter().addObserver(
        this, ui::kDeviceOrientationDidChangeNotification, [weak](const base::Notification&) {
            if (auto s = std::dynamic_pointer_cast<VXConversationSettingTableViewController>(weak.lock()))
                s->sizeHeader();
        });
}

void VXConversationSettingTableViewController::viewWillAppear(bool animated) {
    ui::TableViewController::viewWillAppear(animated);
    sizeHeader();
}

void VXConversationSettingTableViewController::sizeHeader() {
    if (!isViewLoaded() || !headerView) return;
    const double width = ui::Screen::main().bounds().size.width;
    // The grid lays out at the new width first: its content height depends on it.
    header->setFrame(ui::Rect::make(0, 10, width, header->frame().size.height));
    header->numberOfItemsInSection(0);  // the counts the layout reads
    header->collectionViewLayout()->invalidateLayout();
    header->collectionViewLayout()->prepareLayout();
    const double height = header->collectionViewLayout()->collectionViewContentSize().height;
    headerView->setFrame(ui::Rect::make(0, 0, width, height));
    // The grid starts 10 down inside the container, so a content height of 200 gives it 190. The
    // clamp keeps a content height below 10 from producing a negative size.
    header->setFrame(ui::Rect::make(0, 10, width, std::max(0.0, height - 10)));
    tableView()->setTableHeaderView(headerView);
    // The sizes are computed even when the header is hidden, so clearing headerHidden takes effect
    // at the next sizeHeader call.
    if (headerHidden) tableView()->setTableHeaderView(nullptr);
}

int VXConversationSettingTableViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return int(defaultCells().size());
}

std::shared_ptr<ui::TableViewCell> VXConversationSettingTableViewController::tableViewCellForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath& indexPath) {
    const auto& cells = defaultCells();
    // With three cells, row 3 or -1 gets a blank cell instead of reading outside the vector.
    if (indexPath.row < 0 || size_t(indexPath.row) >= cells.size()) return std::make_shared<ui::TableViewCell>();
    // The stored cell itself is handed out, with no reuse queue, so a switch keeps its state when
    // its row is requested again.
    return cells[size_t(indexPath.row)];
}

std::optional<double> VXConversationSettingTableViewController::tableViewHeightForRowAtIndexPath(
    ui::TableView&, const ui::IndexPath&) {
    return kRowHeight;
}
