#include "Classes/Jobs/KQPersonSkipCompanyInfoController.h"

#include "Classes/Foundation/KQFormControls.h"
#include "Classes/Foundation/KQRecommendCompanyModel.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/Storyboard.h"

namespace {

std::shared_ptr<ui::Label> line(ui::View& parent, KQFormRows& rows, const std::string& outlet,
                                double fontSize) {
    auto label = std::make_shared<ui::Label>(rows.next(fontSize + 12));
    label->setAccessibilityLabel(outlet);
    label->setFont(ui::Font::systemFont(fontSize));
    label->setTextColor(fontSize > 15 ? ui::Color::black() : ui::Color::darkGray());
    parent.addSubview(label);
    return label;
}

}  // namespace

void KQPersonSkipCompanyInfoController::registerScene() {
    ui::Storyboard::registerScene(kStoryboard, kScene,
                                  [] { return std::make_shared<KQPersonSkipCompanyInfoController>(); });
}

void KQPersonSkipCompanyInfoController::viewDidLoad() {
    setTitle("公司简介");
    auto& root = *view();
    root.setBackgroundColor(ui::Color::white());
    KQFormRows rows(root, 20, 4);
    name_ = line(root, rows, "name", 18);
    rows.skip(6);
    phone_ = line(root, rows, "phone", 14);
    email_ = line(root, rows, "email", 14);
    webSite_ = line(root, rows, "webSite", 14);
    address_ = line(root, rows, "address", 14);
    fill();
}

void KQPersonSkipCompanyInfoController::setModel(std::shared_ptr<KQRecommendCompanyModel> model) {
    model_ = std::move(model);
    (void)view();
    fill();
}

void KQPersonSkipCompanyInfoController::fill() {
    auto nameLabel = name();
    if (!model_ || !nameLabel) return;
    const KQRecommendCompanyModel& company = *model_;
    nameLabel->setText(company.companyName.value_or(""));
    phone()->setText("电话：" + company.tel.value_or(""));
    email()->setText("邮箱：" + company.email.value_or(""));
    webSite()->setText("网站：" + company.website.value_or(""));
    address()->setText("地址：" + company.address.value_or(""));
}
