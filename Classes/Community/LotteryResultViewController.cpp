/*
 * Shows one drawn prize as a column of centred texts around a picture, over a gradient background.
 * setData turns the answer's record into data_, and viewDidLoad copies data_ into the views once,
 * so the record has to be set before the view loads; a later setData changes what data() returns
 * but not what is on screen. The outlets are weak and rely on the view tree to keep the labels and
 * the picture alive.
 */
#include "Classes/Community/LotteryResultViewController.h"

#include <nlohmann/json.hpp>

#include "Classes/Community/LotteryGradientView.h"
#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "platform/base/RecordMapper.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

constexpr double kPictureSize = 150;

std::shared_ptr<ui::Label> centredLabel(ui::View& parent, const char* outlet, double y, double height,
                                        double fontSize, const ui::Color& colour) {
    // Leaves 20 points free on either side: a parent 320 wide gives a label 280 wide.
    auto label = std::make_shared<ui::Label>(ui::Rect::make(20, y, parent.bounds().width() - 40, height));
    label->setAccessibilityLabel(outlet);
    label->setFont(ui::Font::boldSystemFont(fontSize));
    label->setTextColor(colour);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    parent.addSubview(label);
    return label;
}

}  // namespace

void LotteryResultViewController::setData(const nlohmann::json& record) {
    // A record that is not an object yields an empty prize, which also replaces any earlier one.
    data_ = record.is_object() ? base::recordFromJson<KQLotteryResult>(record) : KQLotteryResult{};
}

void LotteryResultViewController::viewDidLoad() {
    setTitle(kTitle);
    auto root = view();
    auto background = std::make_shared<LotteryGradientView>(root->bounds());
    background->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    // Added first, so that the texts and the picture lie over it.
    root->addSubview(background);
    const double width = root->bounds().width();
    const ui::Color red = ui::Color::rgb255(200, 30, 40);

    auto greeting = centredLabel(*root, "titleLab", 40, 44, 34, red);
    greeting->setText(kGreeting);
    titleLab = greeting;
    // On a width of 320 the left edge is (320 - 150) / 2 = 85; the bottom is 104 + 150 = 254, 20
    // above the name.
    auto picture = std::make_shared<ui::ImageView>(
        ui::Rect::make((width - kPictureSize) / 2, 104, kPictureSize, kPictureSize));
    picture->setAccessibilityLabel("imgView");
    picture->setBackgroundColor(ui::Color::white());
    picture->layer().cornerRadius = 8;
    picture->setClipsToBounds(true);
    root->addSubview(picture);
    imgView = picture;
    auto name = centredLabel(*root, "nameLab", 274, 28, 20, red);
    name->setText(data_.PrizeName);
    nameLab = name;
    auto quantity = centredLabel(*root, "numAndUnitLab", 306, 22, 15, ui::Color::darkGray());
    quantity->setText("(" + data_.Num + " " + data_.Unit + ")");
    numAndUnitLab = quantity;
    auto claim = centredLabel(*root, "IDLab", 340, 22, 15, ui::Color::darkGray());
    claim->setText("(领奖编号 : " + data_.ID + ")");
    IDLab = claim;
    KQLoadeRemoteImage::kq_setImageWithURLString(*picture, data_.MeedURL,
                                                 ui::ImageBox(picture->frame().size));
}
