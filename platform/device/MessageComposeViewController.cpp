/*
 * Shows a compose screen inside a navigation stack and turns its outcome into a single delegate
 * call. make() creates the composer first and then the screen, which points back at it. The
 * setters store their value and have the screen redraw it, and both bar and send buttons end in
 * finishWithResult. The composer owns the screen, so the back pointer is plain and is cleared when
 * the composer goes.
 */
#include "platform/device/MessageComposeViewController.h"

#include <utility>

#include "platform/base/Settings.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"

namespace device {

// The compose screen: "收件人：" and the recipients joined by "、", the body, the send button.
class MessageComposeViewController::ComposeScreen : public ui::ViewController {
  public:
    explicit ComposeScreen(MessageComposeViewController& owner) : owner_(&owner) {}
    std::string className() const override { return "MessageComposeScreen"; }

    void loadView() override {
        ui::ViewController::loadView();
        auto root = view();
        root->setBackgroundColor(ui::Color::white());
        const double width = root->bounds().size.width;
        recipientsLabel_ = std::make_shared<ui::Label>(ui::Rect::make(15, 10, width - 30, 40));
        recipientsLabel_->setNumberOfLines(0);
        recipientsLabel_->setAccessibilityLabel("recipients");
        root->addSubview(recipientsLabel_);
        bodyView_ = std::make_shared<ui::TextView>(ui::Rect::make(15, 60, width - 30, 120));
        bodyView_->setAccessibilityLabel("body");
        root->addSubview(bodyView_);
        auto send = ui::Button::make(ui::ButtonType::System, ui::Rect::make(width - 85, 190, 70, 36));
        send->setTitle(kSendTitle);
        send->setAccessibilityLabel("send");
        // The setting is read at the tap, so a change made while the screen is up decides the next
        // send.
        send->addTarget(this, ui::ControlEventTouchUpInside, [this](ui::Control&) {
            if (!owner_) return;
            const bool fails = base::Settings::boolean(kSendFailsSetting, false);
            owner_->finishWithResult(fails ? MessageComposeResult::Failed : MessageComposeResult::Sent);
        });
        root->addSubview(send);
        // Recipients and body set before the view existed had no fields to go into, so they are
        // filled in here.
        refresh();
    }

    void viewDidLoad() override {
        navigationItem().setRightBarButtonItem(ui::BarButtonItem::withTitle(kCancelTitle, [this](ui::BarButtonItem&) {
            if (owner_) owner_->finishWithResult(MessageComposeResult::Cancelled);
        }));
    }

    // Does nothing until the view is loaded, since loadView creates both fields. Each call
    // rewrites recipients and body from the composer, whichever of the two changed. Recipients "A"
    // and "B" become "A、B"; the separator goes in only once something has been joined.
    void refresh() {
        if (!isViewLoaded() || !owner_) return;
        std::string joined;
        for (const auto& recipient : owner_->recipients()) joined += (joined.empty() ? "" : "、") + recipient;
        recipientsLabel_->setText("收件人：" + joined);
        bodyView_->setText(owner_->body());
    }

    void forget() { owner_ = nullptr; }

  private:
    // Not owning: the composer holds the screen through a shared pointer, so a shared pointer back
    // would keep both alive for good. Null after forget().
    MessageComposeViewController* owner_;
    std::shared_ptr<ui::Label> recipientsLabel_;
    std::shared_ptr<ui::TextView> bodyView_;
};

MessageComposeViewController::MessageComposeViewController() = default;

// The navigation base is destroyed after this body and others may hold the screen too, so it can
// outlive the composer; its buttons then find a null owner and do nothing. A composer constructed
// without make() has no screen.
MessageComposeViewController::~MessageComposeViewController() {
    if (screen_) screen_->forget();
}

std::shared_ptr<MessageComposeViewController> MessageComposeViewController::make() {
    auto composer = std::make_shared<MessageComposeViewController>();
    composer->screen_ = std::make_shared<ComposeScreen>(*composer);
    composer->initWithRootViewController(composer->screen_);
    return composer;
}

bool MessageComposeViewController::canSendText() {
    return base::Settings::boolean(kCanSendTextSetting, true);
}

void MessageComposeViewController::setRecipients(std::vector<std::string> recipients) {
    recipients_ = std::move(recipients);
    if (screen_) screen_->refresh();
}

void MessageComposeViewController::setBody(std::string body) {
    body_ = std::move(body);
    if (screen_) screen_->refresh();
}

// The flag is set before the delegate runs, so a second call, even from inside the delegate,
// returns at once. The local shared pointer keeps the composer alive if the delegate drops the
// last reference to it; this needs a composer owned by a shared pointer, as make() returns.
// Without a delegate the composer still counts as finished.
void MessageComposeViewController::finishWithResult(MessageComposeResult result) {
    if (finished_) return;
    finished_ = true;
    auto keep = shared_from_this();
    if (auto delegate = delegate_.lock()) delegate->messageComposeViewControllerDidFinishWithResult(*this, result);
}

}  // namespace device
