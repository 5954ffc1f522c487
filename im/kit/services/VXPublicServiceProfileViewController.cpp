#include "im/kit/services/VXPublicServiceProfileViewController.h"

#include "im/client/VXPublicServiceProfile.h"
#include "platform/ui/Label.h"

void VXPublicServiceProfileViewController::viewDidLoad() {
    VXBaseViewController::viewDidLoad();
    auto root = view();
    root->setBackgroundColor(ui::Color::rgb255(248, 248, 248));
    nameLabel_ = std::make_shared<ui::Label>(ui::Rect::make(20, 20, root->bounds().width() - 40, 30));
    nameLabel_->setFont(ui::Font::boldSystemFont(17));
    nameLabel_->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    root->addSubview(nameLabel_);
    showProfile();
}

void VXPublicServiceProfileViewController::setServiceProfile(
    std::shared_ptr<VXPublicServiceProfile> profile) {
    serviceProfile_ = std::move(profile);
    showProfile();
}

void VXPublicServiceProfileViewController::showProfile() {
    const std::string name = serviceProfile_ ? serviceProfile_->name.value_or("") : std::string{};
    setTitle(name);
    if (nameLabel_) nameLabel_->setText(name);
}
