/*
 * Builds the page header in code under a nib name, fills it from a model and opens further screens
 * from it. The subviews belong to the header's view tree, and the outlets are weak pointers to
 * them, so each use locks first. setModel writes the owner's data into the outlets and keeps the
 * model, from which the opening methods take the user id; until a model is set, a tap opens
 * nothing. New screens are pushed on the navigation controller of the screen the header stands in.
 */
#include "Classes/Community/KQPersonalPageHeader.h"

#include <cstdio>

#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/categories/UIView+ViewController.h"
#include "Classes/Kit/models/KQRecommendCompanyModel.h"
#include "Classes/Kit/models/KQShowsCompany.h"
#include "Classes/Kit/models/KQShowsFollowList.h"
#include "Classes/Kit/request/KQServiceURL.h"
#include "platform/base/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"

namespace {

constexpr const char* kPersonalPageHeaderPositionsStoryboard = "KQPersonalHomePage";
constexpr const char* kPersonalPageHeaderPositionsScene = "KQShowAllPositionController";

// The parent keeps the label alive after the caller has stored it in a weak outlet, which is why
// it is added here and not by the caller.
std::shared_ptr<ui::Label> personalPageHeaderLabel(ui::View& parent, const char* outlet,
                                                   const ui::Rect& frame, double fontSize,
                                                   const ui::Color& color) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setAccessibilityLabel(outlet);
    label->setFont(ui::Font::systemFont(fontSize));
    label->setTextColor(color);
    parent.addSubview(label);
    return label;
}

// Frames are worked out once from the screen's width. At a width of 375 the name runs from 96 to
// 321, the gender mark from 329 to 345, and the positions button from 265 to 355.
std::shared_ptr<ui::View> buildPersonalPageHeaderNib() {
    const double width = ui::Screen::main().bounds().size.width;
    auto header =
        std::make_shared<KQPersonalPageHeader>(ui::Rect::make(0, 0, width, KQPersonalPageHeader::kHeight));
    header->setBackgroundColor(ui::Color::rgb255(19, 181, 177));
    const ui::Color white = ui::Color::white();

    auto icon = std::make_shared<ui::ImageView>(ui::Rect::make(20, 20, 64, 64));
    icon->setAccessibilityLabel("icon");
    // Half of the 64-point side, which makes the portrait a circle; clipping cuts the picture
    // itself to that shape.
    icon->layer().cornerRadius = 32;
    icon->setClipsToBounds(true);
    icon->setBackgroundColor(ui::Color::groupTableViewBackground());
    header->addSubview(icon);
    header->icon = icon;

    auto name = personalPageHeaderLabel(*header, "name", ui::Rect::make(96, 24, width - 150, 22), 17, white);
    // Replaces the regular font the helper has just set.
    name->setFont(ui::Font::boldSystemFont(17));
    header->name = name;
    auto gender = std::make_shared<ui::ImageView>(ui::Rect::make(width - 46, 27, 16, 16));
    gender->setAccessibilityLabel("gender");
    header->addSubview(gender);
    header->gender = gender;
    header->levelLabel =
        personalPageHeaderLabel(*header, "levelLabel", ui::Rect::make(96, 54, 80, 18), 12, white);
    auto signature =
        personalPageHeaderLabel(*header, "signature", ui::Rect::make(20, 96, width - 40, 20), 13, white);
    // Stands until a model with a signature comes, as setModel skips an empty one.
    signature->setText("这个人很懒，什么都没有留下");
    header->signature = signature;

    auto follows =
        personalPageHeaderLabel(*header, "guanzhuLabel", ui::Rect::make(20, 126, 100, 22), 14, white);
    // Turned on so that the label can receive the touches its tap recognizer needs.
    follows->setUserInteractionEnabled(true);
    // The header owns the labels, they own their recognizers, and those own the closures. A strong
    // pointer in a closure would close that ring and the header would never be freed.
    std::weak_ptr<KQPersonalPageHeader> weakHeader = header;
    follows->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weakHeader](ui::GestureRecognizer& tap) {
            // Acting on the ended state alone opens the list once per tap, whatever other states
            // the recognizer reports.
            if (auto strong = weakHeader.lock(); strong && tap.state() == ui::GestureState::Ended)
                strong->goGuanzhu();
        }));
    header->guanzhuLabel = follows;
    auto fans = personalPageHeaderLabel(*header, "fansLabel", ui::Rect::make(130, 126, 100, 22), 14, white);
    fans->setUserInteractionEnabled(true);
    fans->addGestureRecognizer(
        std::make_shared<ui::TapGestureRecognizer>([weakHeader](ui::GestureRecognizer& tap) {
            if (auto strong = weakHeader.lock(); strong && tap.state() == ui::GestureState::Ended)
                strong->goCheckFans();
        }));
    header->fansLabel = fans;

    auto positions = std::make_shared<ui::Button>(ui::Rect::make(width - 110, 122, 90, 28));
    positions->setAccessibilityLabel("positionBtn");
    positions->setTitle("查看职位");
    positions->setTitleColor(white);
    positions->layer().borderWidth = 1;
    positions->layer().borderColor = white;
    positions->layer().cornerRadius = 4;
    // Stays hidden until setModel meets a gender that is neither "0" nor "1".
    positions->setHidden(true);
    positions->addTarget(header.get(), ui::ControlEventTouchUpInside, [weakHeader](ui::Control&) {
        if (auto strong = weakHeader.lock()) strong->showPosition();
    });
    header->addSubview(positions);
    header->positionBtn = positions;

    // Fills the last 30 points of the header, from 160 to kHeight at 190, as a white band that
    // leads into the list.
    auto all = personalPageHeaderLabel(*header, "allStatus", ui::Rect::make(0, 160, width, 30), 14,
                                       ui::Color::darkGray());
    all->setBackgroundColor(white);
    header->allStatus = all;
    return header;
}

// Gives null when the view has no screen around it or the screen has no navigation controller; the
// callers then open nothing.
std::shared_ptr<ui::NavigationController> personalPageHeaderNavigation(const ui::View& view) {
    auto screen = ViewController::ViewController(view);
    return screen ? screen->navigationController() : nullptr;
}

}  // namespace

void KQPersonalPageHeader::registerNib() {
    if (!ui::Nib::isRegistered(kNibName)) ui::Nib::registerNib(kNibName, buildPersonalPageHeaderNib);
}

// A null model clears model_ but leaves the outlets showing what they had, and from then on the
// opening methods return early.
void KQPersonalPageHeader::setModel(std::shared_ptr<KQHomePageHeaderModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    // A gender says a person; none, a company.
    const bool person = model_->gender == "0" || model_->gender == "1";
    // The picture is asked for at the size of the view's frame, 64 by 64 as built above.
    if (auto view = icon.lock())
        KQLoadeRemoteImage::kq_setPortraitWithURLString(
            *view, model_->headPortraitPath, ui::ImageBox(view->frame().size),
            person ? KQLoadeRemoteImage::PictureOf::Person : KQLoadeRemoteImage::PictureOf::Company);
    if (auto label = name.lock()) label->setText(model_->userName);
    if (model_->gender == "0") {
        genderImageName_ = kFemaleImage;
    } else if (model_->gender == "1") {
        genderImageName_ = kMaleImage;
    } else {
        genderImageName_ = kCompanyImage;
        if (auto button = positionBtn.lock()) button->setHidden(false);
    }
    if (auto view = gender.lock()) view->setImage(ui::Image::named(genderImageName_));
    char text[64];
    // Pads to two digits: level 7 gives "LV:07" and 12 gives "LV:12". The buffer has ample room
    // for the longest int.
    std::snprintf(text, sizeof text, "LV:%02d", base::text::intValue(model_->levelId));
    if (auto label = levelLabel.lock()) label->setText(text);
    if (auto label = guanzhuLabel.lock()) label->setText("关注 " + std::to_string(model_->attentionNum));
    if (auto label = fansLabel.lock()) label->setText("粉丝 " + std::to_string(model_->fansNum));
    if (auto label = signature.lock(); label && !model_->signature.empty()) label->setText(model_->signature);
    if (auto label = allStatus.lock()) label->setText("全部动态（" + std::to_string(model_->count) + "）");
}

void KQPersonalPageHeader::goGuanzhu() {
    openFollowList("关注", kFollowsListPath);
}
void KQPersonalPageHeader::goCheckFans() {
    openFollowList("粉丝", kFansListPath);
}

// Shared by both lists, which differ only in title and path. The screen is one object held through
// two pointers: as KQShowsFollowList to be set up, and as a view controller to be pushed.
void KQPersonalPageHeader::openFollowList(const std::string& title, const char* path) {
    auto navigation = personalPageHeaderNavigation(*this);
    auto board = ui::Storyboard::storyboardWithName(KQShowsFollowList::kStoryboard);
    auto screen = board ? board->instantiateInitialViewController() : nullptr;
    auto list = std::dynamic_pointer_cast<KQShowsFollowList>(screen);
    // Everything needed is checked before the new screen is touched, so a missing part means no
    // push at all and never a half-prepared screen.
    if (!navigation || !list || !model_) return;
    // The owner, title and address are set before the push, so that they are in place when the
    // screen loads its view.
    list->setDynamicOwnerUserId(model_->userId);
    list->setTitleStr(title);
    list->setUrlStr(KQCommunityServiceURL() + path);
    navigation->pushViewController(screen, true);
}

void KQPersonalPageHeader::showPosition() {
    auto navigation = personalPageHeaderNavigation(*this);
    auto board = ui::Storyboard::storyboardWithName(kPersonalPageHeaderPositionsStoryboard);
    // Picked by its identifier, whereas the follow lists use their storyboard's initial scene.
    auto screen =
        board ? board->instantiateViewControllerWithIdentifier(kPersonalPageHeaderPositionsScene) : nullptr;
    auto positions = std::dynamic_pointer_cast<KQShowsCompany>(screen);
    if (!navigation || !positions || !model_) return;
    // Only the user id is filled in; the other fields keep their defaults, so the positions screen
    // can rely on nothing else from here.
    auto company = std::make_shared<KQRecommendCompanyModel>();
    company->userId = model_->userId;
    positions->setModel(company);
    navigation->pushViewController(screen, true);
}
