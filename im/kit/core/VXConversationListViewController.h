#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "im/kit/core/VXBaseViewController.h"
#include "im/kit/core/VXConversationCell.h"
#include "im/kit/core/VXConversationModel.h"
#include "platform/ui/Color.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/LayoutConstraints.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewDataSource.h"
#include "platform/ui/TableViewDelegate.h"

namespace base {
struct Notification;
}
namespace ui {
class ImageView;
class Label;
class Window;
}  // namespace ui

class VXMessage;

// The red-tinted bar heading the conversation list while messages cannot flow: a warning icon
// and a text, laid out 26 points from the left with the text 10 after the icon.
class VXNetworkIndicatorView : public ui::View {
  public:
    // The bar with its icon and the given text (views join their parent once it is shared).
    static std::shared_ptr<VXNetworkIndicatorView> initWithText(const std::string& text);
    std::string className() const override { return "VXNetworkIndicatorView"; }
    void layoutSubviews() override;

    std::shared_ptr<ui::ImageView> networkUnreachableImageView;
    std::shared_ptr<ui::Label> networkUnreachableDescriptionLabel;

  private:
    ui::LayoutConstraints constraints_;
};

// The kit's list of conversations: one row per stored conversation of the displayed types,
// pinned ones first, then the newest; the conversations of a folded ("collection") type share
// one row. It loads its rows from the client's store on the kit's serial refresh queue, moves
// or inserts the one row a received message concerns, shows a red bar while messages cannot
// flow and, when asked, a "connecting" view in place of the navigation title. It opens nothing
// itself: taps, portrait taps, deletions and the unread total reach the virtual hooks below,
// which an app subclass overrides.
//
// Threads: received messages and read receipts are heard on the thread that posts them (the
// library's receive thread); the rows, the table and every flag the screen shows are only
// changed on the main queue. A handler that runs while the screen goes holds it until it has
// handed its work to the main queue, so the screen is never used after it went.
class VXConversationListViewController : public VXBaseViewController,
                                         public ui::TableViewDataSource,
                                         public ui::TableViewDelegate,
                                         public VXConversationCellDelegate {
  public:
    // The reuse identifier of the kit's conversation cells.
    static constexpr const char* kCellReuseIdentifier = "vx.conversationList.cellReuseIndex";

    VXConversationListViewController();
    VXConversationListViewController(std::vector<int> displayConversationTypes,
                                     std::vector<int> collectionConversationTypes);
    ~VXConversationListViewController() override;
    std::string className() const override { return "VXConversationListViewController"; }

    // --- What the app sets (main thread).
    // Types listed; nothing loads while empty.
    std::vector<int> displayConversationTypeArray() const;
    void setDisplayConversationTypeArray(std::vector<int> types);
    void setDisplayConversationTypes(std::vector<int> types) { setDisplayConversationTypeArray(std::move(types)); }
    // Types whose conversations fold into one collection row each.
    std::vector<int> collectionConversationTypeArray() const;
    void setCollectionConversationTypeArray(std::vector<int> types);
    void setCollectionConversationType(std::vector<int> types) { setCollectionConversationTypeArray(std::move(types)); }
    // Set by a subclass that uses the screen as the sub-list behind a collection row.
    bool isEnteredToCollectionViewController = false;
    // Whether the network bar may appear at all.
    bool isShowNetworkIndicatorView = true;
    // Whether a "connecting" view replaces the navigation title while connecting.
    bool showConnectingStatusOnNavigatorBar = false;
    ui::Color cellBackgroundColor = ui::Color::white();
    ui::Color topCellBackgroundColor = ui::Color::rgb255(242, 250, 255);
    // Forward to the kit's conversation portrait settings (cells made afterwards, row heights).
    void setConversationAvatarStyle(int style);
    void setConversationPortraitSize(ui::Size size);

    // --- What the screen holds.
    // The rows, in display order (main thread).
    std::vector<std::shared_ptr<VXConversationModel>> conversationListDataSource;
    std::shared_ptr<ui::TableView> conversationListTableView;
    std::shared_ptr<VXNetworkIndicatorView> networkIndicatorView;
    bool isConverstaionListAppear() const { return appear_.load(); }
    bool isDisplayNetworkIndicatorView = false;
    bool needRefreshAfterAllMessageReceived() const { return needRefresh_.load(); }
    // Shown while the list has no rows: the kit's picture unless the app set its own.
    std::shared_ptr<ui::View> emptyConversationView();
    void setEmptyConversationView(std::shared_ptr<ui::View> view);
    // Spinner and "connecting" text, made on first use.
    std::shared_ptr<ui::View> connectionStatusView();
    // The title view saved while the connecting view stands in its place.
    std::shared_ptr<ui::View> navigationTitleView;

    // --- Operations.
    // A full load of the rows from the store, asynchronous (the kit's refresh queue, then the
    // main queue).
    void refreshConversationTableViewIfNeeded();
    // The store read of a full load (the refresh queue).
    void getConversationListFromDataBase();
    // Folds the rows of the collection types into one row per type.
    void sortConversationListDataSource(std::vector<std::shared_ptr<VXConversationModel>>& rows);
    void showEmptyConversationView();
    void hideEmptyConversationView();

    // --- Live updates.
    void didReceiveMessageNotification(const base::Notification& notification);
    void receiveMessageHasReadNotification(const base::Notification& notification);
    // A fresh row for the message's conversation, handed to the incremental update.
    void updateTableCellWithReceivedMessage(const std::shared_ptr<VXMessage>& message);
    // The incremental update of one row (main queue).
    void refreshConversationTableViewWithConversationModel(const std::shared_ptr<VXConversationModel>& model);
    void reloadRowsForReceivedMessage(int index, std::shared_ptr<VXConversationModel> model);
    void insertRowsForReceivedMessageWithConversationModel(const std::shared_ptr<VXConversationModel>& model);
    // The unread messages of every stored conversation of the type.
    unsigned getUnreadMsgCountFromDataBaseWithConversationType(unsigned conversationType);

    // --- Connection indicators.
    void onConnectionStatusChangedNotification(const base::Notification& notification);
    void updateNetworkIndicator(bool reload);
    void updateConnectionStatusView();
    void showConnectingView();
    void hideConnectingView();

    // --- Hooks for subclasses; the kit's versions do what their comments say.
    // After each full load, before folding; the returned rows become the data source.
    virtual std::vector<std::shared_ptr<VXConversationModel>> willReloadTableData(
        std::vector<std::shared_ptr<VXConversationModel>> rows) {
        return rows;
    }
    // Each time a cell is configured. Nothing.
    virtual void willDisplayConversationTableCell(VXConversationBaseCell& cell, const ui::IndexPath& indexPath) {}
    // A row was tapped. Nothing.
    virtual void onSelectedTableRow(unsigned conversationModelType,
                                    const std::shared_ptr<VXConversationModel>& model,
                                    const ui::IndexPath& indexPath) {}
    // After a row deletion and after a received message that ends a delivery, on the thread
    // that handled it. Nothing.
    virtual void notifyUpdateUnreadMessageCount() {}
    // A custom row (model type 3): its cell, its height and its deletion.
    virtual std::shared_ptr<VXConversationBaseCell> vxConversationListTableViewCellForRowAtIndexPath(
        ui::TableView& tableView, const ui::IndexPath& indexPath) {
        return nullptr;
    }
    virtual double vxConversationListTableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) {
        return 64.5;
    }
    virtual void vxConversationListTableViewCommitEditingStyle(ui::TableView& tableView,
                                                               ui::TableViewCellEditingStyle style,
                                                               const ui::IndexPath& indexPath) {}
    // After any successful row deletion. Nothing.
    virtual void didDeleteConversationCell(const std::shared_ptr<VXConversationModel>& model) {}
    // From the cells. Nothing.
    void didTapCellPortrait(const std::shared_ptr<VXConversationModel>& model) override {}
    void didLongPressCellPortrait(const std::shared_ptr<VXConversationModel>& model) override {}
    // After every update of the connecting view; at the end of hiding it. Nothing.
    virtual void updateConnectionStatusOnNavigatorBar() {}
    virtual void setNavigationItemTitleView() {}
    // Never called by the kit. Nothing.
    virtual void resetConversationListBackgroundViewIfNeeded() {}

    // --- The screen's life.
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // --- Table data source and delegate.
    int tableViewNumberOfRowsInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& tableView,
                                                                      const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView& tableView,
                                                           const ui::IndexPath& indexPath) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView& tableView, int section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView& tableView, int section) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    bool tableViewCanEditRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
    void tableViewCommitEditingStyleForRowAtIndexPath(ui::TableView& tableView, ui::TableViewCellEditingStyle style,
                                                      const ui::IndexPath& indexPath) override;

  private:
    struct Observation;

    static bool isPublicService(unsigned conversationType);
    // A public service whose stored profile has neither an id nor a type: its messages move no
    // row.
    static bool isBlankPublicService(unsigned conversationType, const std::string& targetId);
    // A public service whose stored profile has both: only then is its notification status asked.
    static bool isKnownPublicService(unsigned conversationType, const std::string& targetId);
    void vxinit();
    void observe();
    // The rows a full load read, applied on the main queue.
    void applyLoadedRows(std::vector<std::shared_ptr<VXConversationModel>> rows);
    // Where a row goes: first when pinned, else below the pinned rows, counted on rows that
    // do not hold the moving row (skip: its index, or -1 for an insert).
    int placementIndex(bool isTop, int skip) const;
    // Asks the client whether the row's conversation notifies; the answer reaches the cell.
    void configureNotificationStatus(const std::shared_ptr<VXConversationCell>& cell,
                                     const VXConversationModel& model);
    void userOrGroupRefreshed(const base::Notification& notification);
    void reconfigureRefreshedRows();

    mutable std::mutex typesMutex_;  // guards the two type arrays, read on the receive thread
    std::vector<int> displayTypes_;
    std::vector<int> collectionTypes_;
    std::atomic<bool> appear_{false};
    std::atomic<bool> needRefresh_{false};
    std::shared_ptr<Observation> observation_;
    std::shared_ptr<ui::View> emptyConversationView_;
    std::shared_ptr<ui::View> connectionStatusView_;
    // Users and groups the kit refreshed since the last re-configuration (main thread).
    std::set<std::string> refreshedUsers_;
    std::set<std::string> refreshedGroups_;
    bool reconfigureQueued_ = false;
};
