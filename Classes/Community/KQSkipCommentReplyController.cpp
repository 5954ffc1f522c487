/*
 * Runs the screen for answering a comment: a writing field with a counter and a send button. send
 * checks the text, then a running request, then the posting interval, and only then builds the
 * request. The ids in the headers come from the stored model, so setModel has to be called before
 * the user can send. Success restarts the interval, shows a notice and pops the screen if it still
 * exists.
 */
#include "Classes/Community/KQSkipCommentReplyController.h"

#include "Classes/Community/StatusUtil.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

void KQSkipCommentReplyController::viewDidLoad() {
    setTitle(kTitle);
    StatusUtil::addSendButton(*this, KQFormControls::action(*this, &KQSkipCommentReplyController::send));
    auto root = view();
    root->setBackgroundColor(ui::Color::white());
    // The screen becomes the field's delegate, which is how textViewDidChange gets called. The
    // pointer is cast down to this class first, because the delegate is a separate base that the
    // controller base can't be cast to directly. shared_from_this needs an owning shared pointer,
    // so this can't move into the constructor.
    auto [text, counter] = StatusUtil::addWritingField(
        *root, kPlaceholder, "wordCount",
        std::static_pointer_cast<ui::TextViewDelegate>(
            std::static_pointer_cast<KQSkipCommentReplyController>(shared_from_this())));
    textView = text;
    wordCount = counter;
}

void KQSkipCommentReplyController::viewDidAppear(bool animated) {
    ui::ViewController::viewDidAppear(animated);
    // The keyboard is asked for here and not in viewDidLoad, because a view can become first
    // responder only once it is in a window.
    if (auto text = textView.lock()) text->becomeFirstResponder();
}

void KQSkipCommentReplyController::textViewDidChange(ui::TextView&) {
    // The screen has a single writing field, so the argument is ignored and the field and its
    // counter are taken from the outlets.
    auto text = textView.lock();
    auto counter = wordCount.lock();
    if (text && counter) StatusUtil::limitText(*text, *counter);
}

void KQSkipCommentReplyController::send() {
    const std::string reply = textOf(textView.lock());
    if (reply.empty()) {
        KQProgressHUD::showError(kEmptyText);
        return;
    }
    // A second "发送" while the reply is under way neither sends nor counts.
    if (KQBackendRequest::isRunning(*this, kAction)) return;
    // The interval is restarted only in the success callback below, so a refused or failed reply
    // doesn't make the user wait before trying again.
    if (!StatusUtil::shareInstance().canSendReply()) return;
    view()->endEditing(true);
    auto account = KQAccountTool::account();
    KQRequest request;
    request.service = KQService::Community;
    request.controller = "CommunityContacts";
    request.action = kAction;
    request.headers = KQBackendRequest::accountHeaders(account.get());
    request.headers.emplace_back("ReviewId", std::to_string(model_.reviewId));
    request.headers.emplace_back("DynamicId", model_.dynamicId);
    request.headers.emplace_back("DynamicType", model_.dynamicType);
    request.headers.emplace_back("SourceDynamicId", model_.sourceDynamicId);
    request.headers.emplace_back("ReplyContent", reply);
    request.busyText = kBusyText;
    request.oneAtATime = std::string();
    // The interval starts with the success even when the screen was left meanwhile.
    std::weak_ptr<KQSkipCommentReplyController> weakSelf =
        std::static_pointer_cast<KQSkipCommentReplyController>(shared_from_this());
    KQBackendRequest::sendOutlivingAccepted(*this, std::move(request), [weakSelf](const nlohmann::json&) {
        StatusUtil::shareInstance().updateLastSendReplyTimestamp();
        KQProgressHUD::showSuccess(kSentText);
        // The timestamp and the notice come before this check because they don't depend on the
        // screen. If it is gone, or has no navigation controller, only the pop is left out.
        auto screen = weakSelf.lock();
        if (auto navigation = screen ? screen->navigationController() : nullptr)
            navigation->popViewControllerAnimated(true);
    });
}
