/*
 * Builds the ad banner in code, loads the ads of its group and rotates them until it is closed.
 * adWithType stores its arguments and starts the request; an answer with ads fills data_ and
 * starts the rotation through beginAD, which also runs the show block. The image's tag is the
 * shared state: changeAD advances it and adClick reads it to find the ad being shown. Closing
 * stops the timer, runs the hide block during the slide and then removes the banner.
 */
#include "Classes/Kit/widgets/KQADView.h"

#include <nlohmann/json.hpp>

#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/categories/UIView+ViewController.h"
#include "Classes/Kit/models/KQAccountTool.h"
#include "Classes/Kit/request/KQBackendRequest.h"
#include "Classes/Kit/widgets/KQADUtil.h"
#include "Classes/Kit/widgets/KQRotationTimer.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

constexpr const char* kADViewAdsAction = "GetVexaroGroupAttachment";
constexpr double kSideMargin = 12;
constexpr double kTopMargin = 6;
constexpr double kCloseSize = 22;

}  // namespace

// Both are defined here because the header only forward-declares KQRotationTimer, and destroying
// the unique_ptr needs the complete type.
KQADView::KQADView() = default;
KQADView::~KQADView() = default;

double KQADView::heightWithWidth(double width) {
    // At width 375 the image is 351 wide and 351 * 0.171 = 60.021 high; with both margins the
    // banner is 72.021. fromNib insets the image by the same constants, so the two must change
    // together.
    return (width - 2 * kSideMargin) * 0.171 + 2 * kTopMargin;
}

// The nib: a content view with the image and, at the image's top right corner, the close
// button. Outlets are weak; the actions reach the banner weakly, as its own subviews must.
std::shared_ptr<ui::View> KQADView::fromNib() {
    const double width = ui::Screen::main().bounds().width();
    auto banner = std::make_shared<KQADView>();
    banner->setFrame(ui::Rect::make(0, 0, width, heightWithWidth(width)));
    std::weak_ptr<KQADView> weak = banner;

    auto content = std::make_shared<ui::View>(banner->bounds());
    content->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    content->setBackgroundColor(ui::Color::white(0.96));
    content->setAccessibilityLabel("adView");
    banner->addSubview(content);
    // The member is weak, so the view tree is what keeps the content alive once this function
    // returns.
    banner->adView_ = content;

    auto image = std::make_shared<ui::ImageView>(ui::Rect::make(
        kSideMargin, kTopMargin, width - 2 * kSideMargin, banner->bounds().height() - 2 * kTopMargin));
    image->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    image->setContentMode(ui::ContentMode::ScaleAspectFill);
    image->setClipsToBounds(true);
    // The tap recognizer sits on the image itself, so the image has to accept touches.
    image->setUserInteractionEnabled(true);
    image->setAccessibilityLabel("adImg");
    image->setTag(-1);
    image->addGestureRecognizer(std::make_shared<ui::TapGestureRecognizer>([weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->adClick();
    }));
    content->addSubview(image);
    banner->adImg_ = image;

    // The button lies 4 points inside the image's top right corner: at width 375 its left edge is
    // 375 - 12 - 22 - 4 = 337 and its right edge 359, against the image's 363.
    auto close = ui::Button::make(
        ui::ButtonType::Custom,
        ui::Rect::make(width - kSideMargin - kCloseSize - 4, kTopMargin + 4, kCloseSize, kCloseSize));
    // A flexible left margin keeps the distance to the right edge when the banner's width changes.
    close->setAutoresizingMask(ui::AutoresizingFlexibleLeftMargin);
    close->setTitle("×");
    close->setTitleColor(ui::Color::white());
    close->titleLabel()->setFont(ui::Font::systemFont(15));
    close->setBackgroundColor(ui::Color::white(0, 0.4));
    close->layer().cornerRadius = kCloseSize / 2;
    close->setAccessibilityLabel("x");
    close->addTarget(banner.get(), ui::ControlEventTouchUpInside, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->x();
    });
    content->addSubview(close);
    return banner;
}

std::shared_ptr<KQADView> KQADView::newKQADView() {
    // The nib is registered on first use and found registered afterwards.
    if (!ui::Nib::isRegistered(kNibName)) ui::Nib::registerNib(kNibName, &KQADView::fromNib);
    auto banner = std::dynamic_pointer_cast<KQADView>(ui::Nib::loadNibNamed(kNibName));
    // With clipping on, the content that endAD moves upwards vanishes at the banner's top edge
    // instead of being drawn over what lies above.
    if (banner) banner->setClipsToBounds(true);
    return banner;
}

// The members are set before loadAds, which reads the type and the order id from them for its
// headers.
void KQADView::adWithType(const std::string& type, const std::string& orderID, Block show, Block hide) {
    type_ = type;
    orderID_ = orderID;
    show_ = std::move(show);
    hide_ = std::move(hide);
    loadAds();
}

bool KQADView::isLoading() const {
    // Asks by the same action name that loadAds sends, so the two must stay in step.
    return KQBackendRequest::isRunning(*this, kADViewAdsAction);
}

// There is no timer until the first ads arrive, hence the null test.
bool KQADView::isRotating() const {
    return timer_ && timer_->isValid();
}

// Without ads, an answer that is refused or none at all, the banner stays out of sight and
// says nothing.
void KQADView::loadAds() {
    auto account = KQAccountTool::account();
    auto headers = KQBackendRequest::accountHeaders(account.get());
    headers.emplace_back("typeId", type_);
    headers.emplace_back("groupId", orderID_);
    KQRequest request{KQService::Contacts, "VexaroContacts", kADViewAdsAction, std::move(headers)};
    request.oneAtATime = "";
    KQBackendRequest::sendAccepted(*this, std::move(request),
                                   [](KQADView& self, const nlohmann::json& envelope) {
                                       // The ads come beside userInfo, not inside it.
                                       auto ads = envelope.find("attachment");
                                       // An answer without the attachment list leaves the earlier
                                       // ads and any running rotation as they were.
                                       if (ads == envelope.end()) return;
                                       self.data_ = base::recordsFromJson<KQADModel>(*ads);
                                       if (!self.data_.empty()) self.beginAD();
                                   },
                                   {.showRefusal = false});
}

void KQADView::beginAD() {
    // Back to -1, so that the changeAD call below lands on index 0 and the first ad shows at once
    // instead of after a full interval.
    if (auto image = adImg()) image->setTag(-1);
    timer_ = KQRotationTimer::every(*this, &KQADView::changeAD);
    changeAD();
    if (show_) ui::View::animate(kAnimationDuration, show_);
}

void KQADView::changeAD() {
    auto image = adImg();
    if (!image || data_.empty()) return;
    // With three ads the tag goes -1, 0, 1, 2 and then, as 3 is past the end, back to 0. A single
    // ad is set again on each turn.
    int next = image->tag() + 1;
    if (next >= int(data_.size()) || next < 0) next = 0;
    image->setTag(next);
    KQLoadeRemoteImage::kq_setImageWithURLString(*image, data_[size_t(next)].Path.value_or(""),
                                                 ui::ImageBox(image->frame().size));
}

void KQADView::adClick() {
    auto image = adImg();
    if (!image) return;
    // Before the first ad there is nothing to open.
    const int index = image->tag();
    // The upper bound also covers a tag left from a longer list than the present one.
    if (index < 0 || index >= int(data_.size())) return;
    const KQADModel& ad = data_[size_t(index)];
    // A missing type or target becomes an empty text, and the opener is looked up from the banner
    // at the time of the tap.
    KQADUtil::ADClickWithType(ad.LinkType.value_or(""), ad.LinkPath.value_or(""),
                              ViewController::ViewController(*this));
}

void KQADView::x() {
    endAD();
}

void KQADView::endAD() {
    // The rotation stops first, so the ad does not change while the banner slides away.
    if (timer_) timer_->invalidate();
    std::weak_ptr<KQADView> weak = std::static_pointer_cast<KQADView>(shared_from_this());
    const double height = bounds().height();
    ui::View::animate(
        kAnimationDuration,
        [this, height] {
            // The hide block runs inside the animation, so layout changes the screen makes there
            // can move along with the slide.
            if (hide_) hide_();
            if (auto content = adView()) content->setTransform(ui::AffineTransform::translation(0, -height));
        },
        [weak](bool) {
            // Removal waits for the end of the slide; the weak reference lets the banner go
            // earlier if its screen does.
            if (auto self = weak.lock()) self->removeFromSuperview();
        });
}
