/*
 * Implements a comment bar that waits below its host, rises with the keyboard and posts its text
 * as a comment or a reply. A host gets the bar from addResting, points it at a status with prepare
 * and passes keyboard notifications to followKeyboard. prepare stores the target in the model, the
 * row number and the view tag, and send reads all three back, so it has to come first. When the
 * answer is good, send changes the shared status itself and calls its myBlock, which lets the list
 * redraw that row.
 */
#include "Classes/Community/KQReplyView.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "Classes/Community/KQStatusModel.h"
#include "Classes/Community/KQStatusToolBar.h"
#include "Classes/Community/StatusUtil.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/models/KQAccount.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/request/KQStatus.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

// The bar owns its subviews, while textView and sendBtn are weak pointers to them. On a screen 375
// wide the field spans x 8 to 307 and the button 313 to 367, which leaves a gap of 6 and a right
// margin of 8.
std::shared_ptr<ui::View> buildReplyViewNib() {
    const double width = ui::Screen::main().bounds().size.width;
    auto bar = std::make_shared<KQReplyView>(ui::Rect::make(0, 0, width, KQReplyView::kHeight));
    bar->setBackgroundColor(ui::Color::hex(0xf4f4f6));
    auto field =
        std::make_shared<PlaceholderTextView>(ui::Rect::make(8, 5, width - 76, KQReplyView::kHeight - 10));
    field->setAccessibilityLabel("textView");
    field->setFont(ui::Font::systemFont(14));
    field->setBackgroundColor(ui::Color::white());
    field->layer().cornerRadius = 4;
    field->layer().borderWidth = 0.5;
    field->layer().borderColor = ui::Color::lightGray();
    field->textContainerInset = {6, 0, 6, 0};
    bar->addSubview(field);
    bar->textView = field;
    auto send = std::make_shared<ui::Button>(ui::Rect::make(width - 62, 5, 54, KQReplyView::kHeight - 10));
    send->setAccessibilityLabel("sendBtn");
    send->setTitle("发送");
    send->setTitleColor(ui::Color::white());
    send->setBackgroundColor(KQStatusModel::mentionColor());
    send->layer().cornerRadius = 4;
    // The bar owns the button and the button owns this handler, so a strong pointer here would
    // form a cycle and the bar would never be freed.
    std::weak_ptr<KQReplyView> weakBar = bar;
    send->addTarget(bar.get(), ui::ControlEventTouchUpInside, [weakBar](ui::Control&) {
        if (auto strong = weakBar.lock()) strong->sendBtnClick();
    });
    bar->addSubview(send);
    bar->sendBtn = send;
    return bar;
}

// The bytes of the text's first UTF-8 character.
size_t replyViewFirstCharacterBytes(const std::string& text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    // The lead byte gives the length: 0x41 means 1 byte, 0xE5 means 3. A stray continuation byte
    // (0x80 to 0xBF) counts as 1, and the minimum below keeps a cut-off character within the text.
    const size_t bytes = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return std::min(bytes, text.size());
}

}  // namespace

void KQReplyView::registerNib() {
    if (!ui::Nib::isRegistered(kNibName)) ui::Nib::registerNib(kNibName, buildReplyViewNib);
}

std::shared_ptr<KQReplyView> KQReplyView::addResting(ui::View& host) {
    registerNib();
    auto reply = std::dynamic_pointer_cast<KQReplyView>(ui::Nib::loadNibNamed(kNibName));
    if (!reply) return nullptr;
    const ui::Rect bounds = host.bounds();
    // A top edge at the host's height puts the whole bar just outside the host. The flexible top
    // margin then keeps that distance when the host changes height.
    reply->setFrame(ui::Rect::make(0, bounds.height(), bounds.width(), kHeight));
    reply->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
    host.addSubview(reply);
    return reply;
}

std::string KQReplyView::placeholderFor(const KQStatusModel& status, int64_t commentRow) {
    // Tested before the range check, so the marker for a comment on the status itself is never
    // taken for a bad row.
    if (commentRow == KQStatusModel::kCommentOnStatus) return kCommentPlaceholder;
    if (commentRow < 0 || size_t(commentRow) >= status.TOPReviewList.size()) return kReplyPlaceholder;
    const std::string& content = status.TOPReviewList[size_t(commentRow)].Content;
    // The content opens with a one-character marker, then the commenter's name up to "(".
    const size_t open = content.find('(');
    if (open == std::string::npos || content.empty()) return kReplyPlaceholder;
    // The marker is skipped by bytes, not by one char, because it may be multibyte. For "@Li(x"
    // the name starts at 1 and "(" is at 3, so the placeholder is "回复Li". Content that opens with
    // "(" has no marker and gets the plain placeholder.
    const size_t nameStart = replyViewFirstCharacterBytes(content);
    if (open < nameStart) return kReplyPlaceholder;
    return kReplyPlaceholder + content.substr(nameStart, open - nameStart);
}

void KQReplyView::prepare(std::shared_ptr<KQStatusModel> status, int64_t row, int64_t commentRow) {
    // Without a status the bar keeps its earlier target and the keyboard stays as it is.
    if (!status) return;
    if (auto field = textView.lock()) {
        field->setPlaceholder(placeholderFor(*status, commentRow));
        field->becomeFirstResponder();
    }
    setTag(static_cast<int>(row));
    setRowNum(commentRow);
    setModel(std::move(status));
}

void KQReplyView::followKeyboard(const ui::View& host, const base::Notification& notification) {
    if (auto window = host.window()) window->setBackgroundColor(ui::Color::white());
    const double duration = notification.value<double>("duration", ui::Window::kKeyboardDuration);
    const ui::Rect end = notification.value<ui::Rect>("endFrame");
    // A keyboard on its way out has its end frame at or below the bottom of the screen.
    const bool leaving = end.y() >= ui::Screen::main().bounds().height();
    // The offset is measured from the resting place, and setTransform replaces the last one, so
    // repeated notifications do not add up. With a host 603 high and the keyboard's top at 409 it
    // is 409 - 64 - 40 - 603 = -298: the bar's bottom lands at 345 in the host, which is 409 on
    // the screen.
    const double offset = leaving ? 0 : end.y() - kTopBarsHeight - kHeight - host.bounds().height();
    auto self = std::static_pointer_cast<KQReplyView>(shared_from_this());
    ui::View::animate(duration,
                      [self, offset] { self->setTransform(ui::AffineTransform::translation(0, offset)); });
}

void KQReplyView::send() {
    if (KQStatusToolBar::sentVisitorToLogin(*this)) return;
    auto field = textView.lock();
    if (!field) return;
    const std::string text = field->text();
    if (text.empty()) {
        KQProgressHUD::showError(kEmptyText);
        return;
    }
    // The status is held locally and captured below, so the answer goes to the status that was
    // commented on even if prepare has since pointed the bar at another.
    auto status = model_;
    auto account = KQAccountTool::account();
    if (!status || !account) return;
    const bool comment = rowNum_ == KQStatusModel::kCommentOnStatus;
    // A reply names a comment the status still shows; a row gone stale sends nothing.
    if (!comment && (rowNum_ < 0 || size_t(rowNum_) >= status->TOPReviewList.size())) return;
    if (KQBackendRequest::isRunning(*this, comment ? kCommentAction : kReplyAction)) return;
    if (!StatusUtil::shareInstance().canSendReply()) return;

    auto headers = KQBackendRequest::accountHeaders(account.get());
    if (comment) {
        headers.emplace_back("GainedKnowledge", text);
    } else {
        headers.emplace_back("ReviewId", std::to_string(status->TOPReviewList[size_t(rowNum_)].ID));
        headers.emplace_back("ReplyContent", text);
    }
    headers.emplace_back("DynamicId", status->ID);
    headers.emplace_back("DynamicType", status->DynamicType);
    headers.emplace_back("SourceDynamicId", status->SourceDynamicId);
    KQRequest request;
    request.service = KQService::Community;
    request.controller = "CommunityContacts";
    request.action = comment ? kCommentAction : kReplyAction;
    request.headers = std::move(headers);
    request.busyText = kSendingText;
    request.oneAtATime = "";
    field->resignFirstResponder();
    // Taken now for the same reason: the tag may name another row by the time the answer comes.
    const int64_t row = tag();
    (void)KQBackendRequest::send(
        *this, std::move(request), [status, row](KQReplyView& bar, const KQAnswer& answer) {
            // kCommentTaken counts as success here although accepted() does not cover it; other
            // refusals are left to KQBackendRequest::end and keep the typed text for another try.
            if (!answer.accepted() && answer.status() != KQStatus::kCommentTaken)
                return KQBackendRequest::end(answer);
            // A copy is edited and handed back through setTOPReviewList. The new comment goes
            // first, so a list of five grows to six and loses its last entry.
            std::vector<KQCommentModel> comments = status->TOPReviewList;
            comments.insert(comments.begin(), base::recordFromJson<KQCommentModel>(
                                                  KQBackendRequest::lastUserInfo(answer.envelope)));
            if (comments.size() > kShownComments) comments.pop_back();
            status->commentReply.clear();
            status->setTOPReviewList(std::move(comments));
            status->ReviewCount += 1;
            // Called after the list and the count are updated, so the receiver sees the finished
            // status.
            if (status->myBlock) status->myBlock(status, row);
            if (auto field = bar.textView.lock()) field->setText("");
            // Only a successful send moves the timestamp, so a failed one does not.
            StatusUtil::shareInstance().updateLastSendReplyTimestamp();
        });
}
