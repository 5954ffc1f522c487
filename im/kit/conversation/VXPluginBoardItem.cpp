#include "im/kit/conversation/VXPluginBoardItem.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

VXPluginBoardItem::VXPluginBoardItem(ui::Rect frame) : ui::CollectionViewCell(frame) {}

VXPluginBoardItem::VXPluginBoardItem(std::string title, std::shared_ptr<const ui::Image> image, int tag)
    : title_(std::move(title)), image_(std::move(image)) {
    setTag(tag);
}

void VXPluginBoardItem::layoutSubviews() {
    ui::CollectionViewCell::layoutSubviews();
    auto content = contentView();
    if (content->subviews().empty()) buildContent();
    contentConstraints_.layout(*content);
}

void VXPluginBoardItem::buildContent() {
    auto content = contentView();
    auto myView = std::make_shared<ui::ConstrainedView>();
    myView->layer().cornerRadius = 5;
    content->addSubview(myView);
    contentConstraints_.clear();
    const ui::LayoutViews outer{{"myView", myView}};
    contentConstraints_.addFormat("H:|[myView(60)]|", outer);
    contentConstraints_.addFormat("V:|[myView]|", outer);

    auto imageView = std::make_shared<ui::ImageView>(image_);
    myView->addSubview(imageView);
    auto label = std::make_shared<ui::Label>();
    label->setText(title_);
    label->setTextAlignment(ui::TextAlignment::Center);
    label->setFont(ui::Font::systemFont(12));
    label->setTextColor(ui::Color::rgb255(171, 171, 173));
    myView->addSubview(label);
    const ui::LayoutViews inner{{"imageView", imageView}, {"label", label}};
    for (const char* format : {"H:|[imageView(60)]|", "H:|[label]|", "V:|[imageView(60)]-5-[label]|"})
        myView->constraints.addFormat(format, inner);
}
