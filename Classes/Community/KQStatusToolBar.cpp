/*
 * Builds the three-button bar under a status and runs its repost, like and comment actions. The
 * nib builder creates the bar and ties button taps to its methods; setModel then draws titles,
 * like state and separator from the status, whose object the bar shares through a pointer. A like
 * changes that shared status before the request goes out, so the answer handler can undo it on the
 * same object even if the bar has moved on to another one. The bar's tag travels along as the row,
 * so it must be set along with the model.
 */
#include "Classes/Community/KQStatusToolBar.h"

#include <algorithm>
#include <vector>

#include "Classes/Community/KQStatusModel.h"
#include "Classes/Community/KQZhuanFaController.h"
#include "Classes/Kit/categories/UIView+ViewController.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewController.h"

namespace {

std::shared_ptr<ui::Button> statusToolBarButton(KQStatusToolBar& bar, const char* outlet, double x,
                                                double width, const char* image) {
    // One point shorter than the bar: 35 - 1 = 34, which leaves the bottom row free for the
    // separator at y = 34.
    auto button = std::make_shared<ui::Button>(ui::Rect::make(x, 0, width, KQStatusToolBar::kHeight - 1));
    button->setAccessibilityLabel(outlet);
    button->setImage(ui::Image::named(image));
    button->setTitleColor(ui::Color::gray());
    button->setTitleColor(KQStatusModel::mentionColor(), ui::ControlStateSelected);
    button->titleLabel()->setFont(ui::Font::systemFont(13));
    // Shifted beside the icon, not narrowed.
    button->titleEdgeInsets = ui::EdgeInsets{0, 6, 0, -6};
    // The outlets are weak pointers, so the bar's hold on its subviews is what keeps the button
    // alive once the builder returns.
    bar.addSubview(button);
    return button;
}

std::shared_ptr<ui::View> buildStatusToolBarNib() {
    const double width = ui::Screen::main().bounds().size.width;
    auto bar = std::make_shared<KQStatusToolBar>(ui::Rect::make(0, 0, width, KQStatusToolBar::kHeight));
    bar->setBackgroundColor(ui::Color::white());
    // The handlers live in buttons that belong to the bar; a strong pointer in them would form a
    // cycle and the bar would never be freed.
    std::weak_ptr<KQStatusToolBar> weakBar = bar;
    // On a 375-point screen the buttons are 125 wide and start at 0, 125 and 250.
    const double third = width / 3;
    auto repost = statusToolBarButton(*bar, "zhuanfaBtn", 0, third, "zhuanfa");
    repost->addTarget(bar.get(), ui::ControlEventTouchUpInside, [weakBar](ui::Control&) {
        if (auto strong = weakBar.lock()) strong->zhuanfa();
    });
    bar->zhuanfaBtn = repost;
    auto like = statusToolBarButton(*bar, "zanBtn", third, third, "zan");
    like->setImage(ui::Image::named("zan_selected"), ui::ControlStateSelected);
    like->addTarget(bar.get(), ui::ControlEventTouchUpInside, [weakBar](ui::Control& sender) {
        auto strong = weakBar.lock();
        // The cast holds because this handler is attached to a ui::Button and to nothing else.
        if (strong) strong->zan(std::static_pointer_cast<ui::Button>(sender.shared_from_this()));
    });
    bar->zanBtn = like;
    auto comment = statusToolBarButton(*bar, "commentBtn", 2 * third, third, "pinglun");
    comment->addTarget(bar.get(), ui::ControlEventTouchUpInside, [weakBar](ui::Control&) {
        if (auto strong = weakBar.lock()) strong->pinglun();
    });
    bar->commentBtn = comment;
    auto line = std::make_shared<ui::Label>(ui::Rect::make(0, KQStatusToolBar::kHeight - 1, width, 1));
    line->setAccessibilityLabel("seperatorLine");
    line->setBackgroundColor(ui::Color::groupTableViewBackground());
    bar->addSubview(line);
    bar->seperatorLine = line;
    return bar;
}

// A count of 12 gives "12"; zero or a negative count gives the word passed as none.
std::string statusToolBarTitle(int64_t count, const char* none) {
    return count > 0 ? std::to_string(count) : std::string(none);
}

}  // namespace

void KQStatusToolBar::registerNib() {
    if (!ui::Nib::isRegistered(kNibName)) ui::Nib::registerNib(kNibName, buildStatusToolBarNib);
}

// Also called again with the same status to redraw after a like is taken back. A null model is
// stored, but titles, selection and separator keep their last look.
void KQStatusToolBar::setModel(std::shared_ptr<KQStatusModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    if (auto button = zhuanfaBtn.lock())
        button->setTitle(statusToolBarTitle(model_->ForwardingCount, "转发"));
    if (auto button = zanBtn.lock()) {
        button->setTitle(statusToolBarTitle(model_->TopCount, "赞"));
        // Set for both states, so the count reads the same whether or not the button is selected.
        button->setTitle(statusToolBarTitle(model_->TopCount, "赞"), ui::ControlStateSelected);
        // IsWatch is text: exactly "True" selects the button, and any other value, empty included,
        // counts as not liked.
        button->setSelected(model_->IsWatch == "True");
    }
    if (auto button = commentBtn.lock()) button->setTitle(statusToolBarTitle(model_->ReviewCount, "评论"));
    if (auto line = seperatorLine.lock())
        line->setHidden(model_->ForwardingCount == 0 && model_->TopCount == 0 && model_->ReviewCount == 0);
}

// The result depends on the visitor check alone: a visitor gets true even if no navigation
// controller is found and nothing is pushed, so callers stop in either case.
bool KQStatusToolBar::sentVisitorToLogin(ui::View& from) {
    if (!KQAccountTool::isVisitor()) return false;
    auto screen = ViewController::ViewController(from);
    // The visitor gate turns a push of no screen into the login screen.
    if (auto navigation = screen ? screen->navigationController() : nullptr)
        navigation->pushViewController(nullptr, true);
    return true;
}

// Needs both a navigation controller and a status; without either, the tap does nothing.
void KQStatusToolBar::zhuanfa() {
    auto screen = ViewController::ViewController(*this);
    auto navigation = screen ? screen->navigationController() : nullptr;
    if (!navigation || !model_) return;
    auto repost = std::make_shared<KQZhuanFaController>();
    repost->setModel(model_);
    navigation->pushViewController(repost, true);
}

// Calling it again with the opposite flag undoes the change: TopCount goes 4, 5, 4, and the liker
// put at the front is removed. It does not check the current state, so two calls with the same
// flag count twice.
void KQStatusToolBar::setLiked(KQStatusModel& status, bool liked, const std::string& liker) {
    std::vector<std::string> likers = status.WatchTopDynamiclist;
    status.IsWatch = liked ? "True" : "False";
    status.TopCount += liked ? 1 : -1;
    if (liked)
        likers.insert(likers.begin(), liker);
    else
        likers.erase(std::remove(likers.begin(), likers.end(), liker), likers.end());
    status.setWatchTopDynamiclist(std::move(likers));
}

void KQStatusToolBar::zan(const std::shared_ptr<ui::Button>& sender) {
    if (sentVisitorToLogin(*this) || !model_ || !sender) return;
    // The like shows its state until its answer says whether it holds.
    if (KQBackendRequest::isRunning(*this, kLikeAction, model_->ID)) return;
    auto account = KQAccountTool::account();
    if (!account) return;
    // A LoginName "abc" with UserId "42" gives "@abc(42)"; a missing name gives "@(42)". The text
    // is built once and captured below, because taking the like back removes list entries by exact
    // match.
    const std::string liker = "@" + account->LoginName.value_or("") + "(" + account->UserId + ")";
    // The wanted state comes from the button, which setModel keeps in step with IsWatch:
    // unselected means this tap likes.
    const bool liked = !sender->isSelected();
    // Status and row are held apart from the bar, since model_ and the tag may belong to another
    // status by the time the answer comes.
    auto status = model_;
    const int64_t row = tag();
    setLiked(*status, liked, liker);
    sender->setSelected(liked);
    if (status->myBlock) status->myBlock(status, row);

    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("DynamicId", status->ID);
    headers.emplace_back("DynamicType", status->DynamicType);
    headers.emplace_back("SourceDynamicId", status->SourceDynamicId);
    // The state before the tap.
    headers.emplace_back("IsWatch", liked ? "False" : "True");
    KQRequest request;
    request.service = KQService::Community;
    request.controller = "CommunityContacts";
    request.action = kLikeAction;
    request.headers = std::move(headers);
    // The same ID the isRunning check above asks about, so the guard works per status.
    request.oneAtATime = status->ID;
    std::weak_ptr<KQStatusToolBar> weakBar = std::static_pointer_cast<KQStatusToolBar>(shared_from_this());
    // The status outlives a reused bar: the change is taken back on it wherever it shows.
    (void)KQBackendRequest::sendOutliving(*this, std::move(request),
                                          [weakBar, status, liked, liker, row](const KQAnswer& answer) {
                                              if (answer.accepted()) return;
                                              KQBackendRequest::end(answer);
                                              // Changes the status object itself, so the undo
                                              // happens even when the bar is gone.
                                              setLiked(*status, !liked, liker);
                                              // Compares the objects' identity: a bar that has
                                              // since been given another status must not be drawn
                                              // over with this one.
                                              if (auto bar = weakBar.lock(); bar && bar->model() == status)
                                                  bar->setModel(status);
                                              if (status->myBlock) status->myBlock(status, row);
                                          });
}

// Sends nothing itself: the status, its row and kCommentOnStatus go to replyBlock, and without a
// block nothing happens. The visitor check comes first, so it applies even to a bar without a
// status.
void KQStatusToolBar::pinglun() {
    if (sentVisitorToLogin(*this) || !model_) return;
    if (model_->replyBlock) model_->replyBlock(model_, tag(), KQStatusModel::kCommentOnStatus);
}
