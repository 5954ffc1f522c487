#include "Classes/Community/KQStatusList.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "Classes/Community/KQReplyView.h"
#include "Classes/Community/KQStatusCell.h"
#include "Classes/Community/KQStatusDetailController.h"
#include "Classes/Community/KQStatusFrame.h"
#include "Classes/Community/KQStatusModel.h"
#include "Classes/Kit/lists/KQTakeRecords.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

KQStatusList::KQStatusList(Kind kind) : kind_(kind) {}

KQStatusList::~KQStatusList() {
    if (observing_) base::NotificationCenter::defaultCenter().removeObserver(this);
}

void KQStatusList::attach(ui::ViewController& owner, const std::shared_ptr<ui::TableView>& table) {
    owner_ = owner.weak_from_this();
    table_ = table;
    replyView_ = KQReplyView::addResting(*owner.view());
    std::weak_ptr<ui::ViewController> alive = owner_;
    base::NotificationCenter::defaultCenter().addObserver(
        this, ui::kKeyboardWillChangeFrameNotification,
        [alive, list = this](const base::Notification& notification) {
            auto screen = alive.lock();
            auto reply = screen ? list->replyView() : nullptr;
            if (reply) reply->followKeyboard(*screen->view(), notification);
        });
    observing_ = true;
}

std::size_t KQStatusList::take(const nlohmann::json& userInfo, KQPagedList::Placement placement) {
    std::vector<std::shared_ptr<KQStatusFrame>> page;
    for (auto& record : base::recordsFromJson<KQStatusModel>(userInfo)) {
        auto status = std::make_shared<KQStatusModel>(std::move(record));
        status->isHomePage = kind_.isHomePage;
        status->isCollectedStatus = kind_.isCollectedStatus;
        installBlocks(*status);
        auto frame = std::make_shared<KQStatusFrame>();
        frame->setStatus(std::move(status));
        page.push_back(std::move(frame));
    }
    return KQPlaceRecords(frames_, std::move(page), placement);
}

void KQStatusList::clear() {
    frames_.clear();
}

std::optional<int> KQStatusList::rowOf(const std::string& statusId) const {
    for (std::size_t row = 0; row < frames_.size(); ++row)
        if (frames_[row]->status() && frames_[row]->status()->ID == statusId) return static_cast<int>(row);
    return std::nullopt;
}

std::shared_ptr<KQStatusModel> KQStatusList::statusAt(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= frames_.size()) return nullptr;
    return frames_[static_cast<std::size_t>(row)]->status();
}

void KQStatusList::installBlocks(KQStatusModel& status) {
    std::weak_ptr<ui::ViewController> alive = owner_;
    status.myBlock = [alive, list = this](const std::shared_ptr<KQStatusModel>& changed, int64_t) {
        if (alive.lock() && changed) list->relayout(changed, true);
    };
    status.replyBlock = [alive, list = this](const std::shared_ptr<KQStatusModel>& asked, int64_t row,
                                             int64_t comment) {
        if (alive.lock() && asked) list->askReply(asked, row, comment);
    };
    status.deleteStatusBlock = [alive, list = this](const std::string& statusId) {
        if (alive.lock()) list->removeStatus(statusId);
    };
}

// --- Rows

std::shared_ptr<ui::TableViewCell> KQStatusList::cellForRow(ui::TableView& table,
                                                            const ui::IndexPath& indexPath) {
    auto cell = KQStatusCell::cellWithTableView(table);
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= frames_.size()) return cell;
    if (kind_.whiteCells) cell->setBackgroundColor(ui::Color::white());
    const auto& frame = frames_[static_cast<std::size_t>(indexPath.row)];
    frame->tag = indexPath.row;
    if (auto button = cell->showAllBtn.lock()) {
        button->setTag(indexPath.row);
        std::weak_ptr<ui::ViewController> alive = owner_;
        button->removeTarget(this, ui::ControlEventTouchUpInside);
        button->addTarget(this, ui::ControlEventTouchUpInside, [alive, list = this](ui::Control& sender) {
            if (alive.lock()) list->openDetail(sender.tag(), false);
        });
    }
    cell->setStatusFrame(frame);
    return cell;
}

std::optional<double> KQStatusList::heightForRow(const ui::IndexPath& indexPath) const {
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= frames_.size()) return std::nullopt;
    return frames_[static_cast<std::size_t>(indexPath.row)]->cellHeight;
}

void KQStatusList::didSelectRow(ui::TableView& table, const ui::IndexPath& indexPath) {
    auto owner = owner_.lock();
    if (owner && kind_.tapEndsEditing) owner->view()->endEditing(true);
    table.deselectRowAtIndexPath(indexPath, true);
    openDetail(indexPath.row, kind_.detailDeletes);
}

void KQStatusList::willBeginDragging() {
    if (auto owner = owner_.lock()) owner->view()->endEditing(true);
}

void KQStatusList::openDetail(int row, bool withDelete) {
    auto owner = owner_.lock();
    auto status = statusAt(row);
    auto navigation = owner ? owner->navigationController() : nullptr;
    if (!status || !navigation) return;
    auto detail = std::make_shared<KQStatusDetailController>();
    detail->setStatusID(status->ID);
    detail->setSourceDynamicId(status->SourceDynamicId);
    detail->setIndexPath(ui::IndexPath::forRow(row, 0));
    std::weak_ptr<ui::ViewController> alive = owner_;
    // The row may have moved by the time the page comes back: its status id finds it.
    detail->setRefreshDataBlock(
        [alive, list = this, statusId = status->ID](const std::shared_ptr<KQStatusModel>& shown,
                                                    const std::optional<ui::IndexPath>&) {
            if (alive.lock() && shown) list->updateFromDetail(statusId, *shown);
        });
    if (withDelete) {
        detail->setDeleteStatusBlock([alive, list = this](const std::string& statusId) {
            if (alive.lock()) list->removeStatus(statusId);
        });
    }
    navigation->pushViewController(detail, true);
}

// --- Changes

void KQStatusList::updateFromDetail(const std::string& statusId, const KQStatusModel& shown) {
    const auto row = rowOf(statusId);
    if (!row) return;
    auto status = frames_[static_cast<std::size_t>(*row)]->status();
    status->IsWatch = shown.IsWatch;
    status->TopCount = shown.TopCount;
    status->setWatchTopDynamiclist(shown.WatchTopDynamiclist);
    status->commentReply.clear();
    const std::size_t kept = std::min(shown.TOPReviewList.size(), KQReplyView::kShownComments);
    status->setTOPReviewList(
        {shown.TOPReviewList.begin(), shown.TOPReviewList.begin() + static_cast<long>(kept)});
    status->ReviewCount = shown.ReviewCount;
    relayout(status, false);
}

void KQStatusList::relayout(const std::shared_ptr<KQStatusModel>& status, bool animated) {
    const auto row = rowOf(status->ID);
    if (!row) return;
    auto frame = std::make_shared<KQStatusFrame>();
    frame->setStatus(status);
    frame->tag = *row;
    frames_[static_cast<std::size_t>(*row)] = std::move(frame);
    if (auto list = table())
        list->reloadRowsAtIndexPaths(
            {ui::IndexPath::forRow(*row, 0)},
            animated ? ui::TableViewRowAnimation::Automatic : ui::TableViewRowAnimation::None);
}

void KQStatusList::removeStatus(const std::string& statusId) {
    std::vector<ui::IndexPath> gone;
    for (std::size_t row = frames_.size(); row-- > 0;) {
        if (!frames_[row]->status() || frames_[row]->status()->ID != statusId) continue;
        frames_.erase(frames_.begin() + static_cast<long>(row));
        gone.push_back(ui::IndexPath::forRow(static_cast<int>(row), 0));
    }
    auto list = table();
    if (gone.empty() || !list) return;
    list->deleteRowsAtIndexPaths(gone, ui::TableViewRowAnimation::Fade);
    list->reloadData();
}

void KQStatusList::askReply(const std::shared_ptr<KQStatusModel>& status, int64_t row, int64_t comment) {
    if (auto reply = replyView()) reply->prepare(status, row, comment);
}
