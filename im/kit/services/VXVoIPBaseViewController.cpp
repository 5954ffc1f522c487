/*
 * Builds the part of a call screen that is common to all its kinds and keeps it current while the
 * call lasts. Loading the view subscribes to user-info answers and builds the views; once loaded,
 * it subscribes to call-state notifications too. Both handlers hold the screen weakly, so neither
 * keeps it alive. An accepted user-info answer replaces the stored name and portrait address and
 * then rebuilds everything from those fields, so the fields, not the views, are what lasts.
 */
#include "im/kit/services/VXVoIPBaseViewController.h"

#include "im/client/VXMessageContent.h"
#include "im/client/VXUserInfo.h"
#include "im/kit/core/VXKitUtility.h"
#include "im/kit/services/VXVoIPMessageCenter.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/Queue.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

constexpr double kVoIPPortraitSide = 100;
constexpr double kVoIPLabelGap = 10;
constexpr double kVoIPLabelHeight = 30;

std::shared_ptr<const ui::Image> voipPortraitFrom(const std::string& uri) {
    std::string path = uri;
    if (path.rfind("file://", 0) == 0) path.erase(0, 7);
    if (VXKitUtility::isInsideSandboxOrBundle(path)) {
        if (auto image = ui::Image::withContentsOfFile(path)) return image;
    }
    return VXKitImage("default_portrait");
}

std::shared_ptr<ui::Label> voipWhiteCentredLabel(const ui::Rect& frame, const ui::Font& font) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setTextColor(ui::Color::white());
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(font);
    return label;
}

}  // namespace

VXVoIPBaseViewController::VXVoIPBaseViewController() = default;

VXVoIPBaseViewController::~VXVoIPBaseViewController() {
    base::NotificationCenter::defaultCenter().removeObserver(this);
}

// The root view has to exist before configureGUI, which fills it. The call is virtual, so a
// subclass's own views are built here too.
void VXVoIPBaseViewController::loadView() {
    ui::ViewController::loadView();
    view()->setBackgroundColor(ui::Color::black());
    observeUserInfo();
    configureGUI();
}

void VXVoIPBaseViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    observeCallState();
}

// weak_from_this needs a shared owner already in place, so this runs from loadView and not from
// the constructor.
void VXVoIPBaseViewController::observeUserInfo() {
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    // The provider answers on whatever thread it likes; the views change on the main one.
    base::NotificationCenter::defaultCenter().addObserver(
        this, kVXVoIPUserinfoNofification, [weakSelf](const base::Notification& note) {
            auto info = note.objectAs<VXUserInfo>();
            // The block owns the answer and checks the screen only when it runs, which may be
            // after the screen has gone.
            auto apply = [weakSelf, info] {
                if (auto self = std::static_pointer_cast<VXVoIPBaseViewController>(weakSelf.lock())) {
                    self->receivedUserinfoUpdate(info);
                }
            };
            if (base::mainQueue().isCurrent()) {
                apply();
            } else {
                base::mainQueue().async(apply);
            }
        });
}

// The handler calls the override directly within the posting, without the hop to the main queue
// that the user-info handler makes.
void VXVoIPBaseViewController::observeCallState() {
    std::weak_ptr<ui::ViewController> weakSelf = weak_from_this();
    base::NotificationCenter::defaultCenter().addObserver(
        this, kReceivedVoIPCallStateNotification, [weakSelf](const base::Notification& note) {
            auto self = std::static_pointer_cast<VXVoIPBaseViewController>(weakSelf.lock());
            if (self) self->receivedVoIPCallStateNotification(note.objectAs<VXMessageContent>());
        });
}

void VXVoIPBaseViewController::receivedUserinfoUpdate(const std::shared_ptr<VXUserInfo>& userInfo) {
    if (!userInfo) return;
    // A slow answer to an earlier look-up names someone else: it must not rename this call.
    if (userInfo->userId() && !callId_.empty() && *userInfo->userId() != callId_) return;
    targetName_ = userInfo->name();
    portraitImageUri_ = userInfo->portraitUri().value_or("");
    configureGUI();
}

// Everything is stacked from the top. In bounds of 320 by 480 the portrait sits at x 110, y 48 and
// ends at 148, the name runs from 158 to 188, and the state line starts at 198, both labels 300
// wide.
void VXVoIPBaseViewController::configureGUI() {
    auto root = view();
    // Views handed out earlier by the accessors leave the screen here, so callers must fetch them
    // again after a rebuild.
    root->removeAllSubviews();
    const ui::Rect bounds = root->bounds();

    portraitImage_ = voipPortraitFrom(portraitImageUri_);
    portraitView_ = std::make_shared<ui::ImageView>(
        ui::Rect::make((bounds.size.width - kVoIPPortraitSide) / 2, bounds.size.height / 10,
                       kVoIPPortraitSide, kVoIPPortraitSide));
    portraitView_->setImage(portraitImage_);
    portraitView_->layer().cornerRadius = 5;
    portraitView_->setClipsToBounds(true);
    root->addSubview(portraitView_);

    const double width = bounds.size.width - 2 * kVoIPLabelGap;
    const double nameTop = portraitView_->frame().maxY() + kVoIPLabelGap;
    targetNameLabel_ = voipWhiteCentredLabel(ui::Rect::make(kVoIPLabelGap, nameTop, width, kVoIPLabelHeight),
                                             ui::Font::systemFont(20));
    targetNameLabel_->setText(targetName_);
    root->addSubview(targetNameLabel_);

    const double stateTop = targetNameLabel_->frame().maxY() + kVoIPLabelGap;
    callingStateLabel_ =
        voipWhiteCentredLabel(ui::Rect::make(kVoIPLabelGap, stateTop, width, kVoIPLabelHeight),
                              ui::Font::systemFont(ui::Font::systemFontSize()));
    root->addSubview(callingStateLabel_);
}
