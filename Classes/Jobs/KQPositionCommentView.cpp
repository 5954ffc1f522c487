/*
 * Lets the user write a comment on a position and sends it. build creates a dimmed dismiss button
 * and a white writing area, and layoutSubviews pins the area to the bottom with the button
 * covering the rest. sendComment checks the text, posts it with positionId, which must be set
 * beforehand, and hands the record built from the accepted answer to commentSuccessBlock.
 */
#include "Classes/Jobs/KQPositionCommentView.h"

#include <nlohmann/json.hpp>

#include "Classes/Jobs/KQPositionCommentInfoModel.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/forms/PlaceholderTextView.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQProgressHUD.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/base/RecordMapper.h"
#include "platform/base/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Nib.h"

namespace {

constexpr double kCommentViewInset = 10;
constexpr const char* kAddCommentAction = "AddPositionComment";
constexpr double kSendHeight = 36;

}  // namespace

KQPositionCommentView::KQPositionCommentView(ui::Rect frame) : ui::View(frame) {}

void KQPositionCommentView::registerNib() {
    // The name is tied to a factory, so loading this nib runs make and yields a view built in
    // code.
    ui::Nib::registerNib(kNibName, [] { return std::static_pointer_cast<ui::View>(make()); });
}

std::shared_ptr<KQPositionCommentView> KQPositionCommentView::make() {
    // The size is only a starting value, as layoutSubviews works from the current bounds. build is
    // a separate step because it calls shared_from_this, which needs an owning shared_ptr.
    auto view = std::make_shared<KQPositionCommentView>(ui::Rect::make(0, 0, 375, 667));
    view->build();
    return view;
}

void KQPositionCommentView::build() {
    setAccessibilityLabel("replyView");
    std::weak_ptr<KQPositionCommentView> weak =
        std::static_pointer_cast<KQPositionCommentView>(shared_from_this());
    // The handlers hold the view weakly, because the view owns the buttons that store them and a
    // strong capture would form a cycle.
    auto action = [weak](void (KQPositionCommentView::*method)(ui::Button&)) {
        return [weak, method](ui::Control& sender) {
            if (auto view = weak.lock()) (view.get()->*method)(static_cast<ui::Button&>(sender));
        };
    };
    auto dismiss = KQFormControls::button(*this, "dismissBtn", {}, "", nullptr);
    dismiss->setBackgroundColor(ui::Color::black().withAlpha(0.3));
    dismiss->layer().borderWidth = 0;
    dismiss->addTarget(this, ui::ControlEventTouchUpInside,
                       action(&KQPositionCommentView::dismissCommentView));
    dismissBtn_ = dismiss;

    auto area = std::make_shared<ui::View>();
    area->setBackgroundColor(ui::Color::white());
    addSubview(area);
    writingArea_ = area;
    auto text = std::make_shared<PlaceholderTextView>();
    text->setAccessibilityLabel("textView");
    text->setPlaceholder("说点什么吧，最多140字");
    text->setFont(ui::Font::systemFont(15));
    text->layer().borderWidth = 0.5;
    text->layer().borderColor = ui::Color::lightGray();
    text->layer().cornerRadius = 4;
    area->addSubview(text);
    textView_ = text;
    auto send = KQFormControls::button(*area, "sendCommentBtn", {}, "发送", nullptr);
    send->setBackgroundColor(KQThemeColor());
    send->setTitleColor(ui::Color::white());
    send->layer().cornerRadius = 4;
    send->addTarget(this, ui::ControlEventTouchUpInside, action(&KQPositionCommentView::sendComment));
    sendCommentBtn_ = send;
}

void KQPositionCommentView::layoutSubviews() {
    ui::View::layoutSubviews();
    auto area = writingArea_.lock();
    // Until build has run there are no subviews to place.
    if (!area) return;
    const ui::Rect b = bounds();
    const double top = b.height() - kWritingAreaHeight;
    dismissBtn()->setFrame(ui::Rect::make(0, 0, b.width(), top));
    area->setFrame(ui::Rect::make(0, top, b.width(), kWritingAreaHeight));
    // Three insets are taken off the height: above the text, between text and button, and below
    // the button. With the 36 of the button that leaves the area's height less 66 for the text.
    textView()->setFrame(ui::Rect::make(kCommentViewInset, kCommentViewInset,
                                        b.width() - 2 * kCommentViewInset,
                                        kWritingAreaHeight - 3 * kCommentViewInset - kSendHeight));
    sendCommentBtn()->setFrame(ui::Rect::make(b.width() - kCommentViewInset - 80,
                                              kWritingAreaHeight - kCommentViewInset - kSendHeight, 80,
                                              kSendHeight));
}

void KQPositionCommentView::sendComment(ui::Button&) {
    auto text = textView();
    // A further tap while a comment is being sent is ignored, so the same text does not go out
    // twice.
    if (!text || KQBackendRequest::isRunning(*this, kAddCommentAction)) return;
    const std::string content = text->text();
    if (content.empty()) {
        KQProgressHUD::showError(kEmptyText);
        return;
    }
    // The limit counts UTF-16 units, so a character outside the basic plane, as many emoji are,
    // uses two. A text of exactly kMaxUnits passes.
    if (base::text::utf16Length(content) > kMaxUnits) {
        KQProgressHUD::showError(kTooLongText);
        return;
    }
    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("positionId", positionId);
    headers.emplace_back("content", content);
    KQRequest request{KQService::Center, "MemberContacts", kAddCommentAction, std::move(headers)};
    request.busyText = "评论中...";
    request.oneAtATime = "";
    KQBackendRequest::sendAccepted(
        *this, std::move(request), [](KQPositionCommentView& view, const nlohmann::json& envelope) {
            auto comment = std::make_shared<KQPositionCommentInfoModel>(
                base::recordFromJson<KQPositionCommentInfoModel>(KQBackendRequest::lastUserInfo(envelope)));
            // The block is optional and runs before the field is cleared.
            if (view.commentSuccessBlock) view.commentSuccessBlock(comment);
            if (auto field = view.textView()) {
                // Clearing waits for the accepted answer, so the text is still there to send again
                // after a failure.
                field->setText("");
                field->resignFirstResponder();
            }
        });
}

void KQPositionCommentView::dismissCommentView(ui::Button&) {
    // Only ends editing: the view is neither hidden nor removed here, and an unsent text stays in
    // the field.
    if (auto text = textView()) text->resignFirstResponder();
}
