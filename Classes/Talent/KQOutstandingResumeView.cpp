/*
 * Builds a small resume card in code and fills it from a record. The card comes from a factory
 * held in the nib registry, which places the portrait and three labels and keeps weak references
 * to them. A later setModel reads the record and writes through those references, so it needs a
 * card that the factory has built.
 */
#include "Classes/Talent/KQOutstandingResumeView.h"

#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "platform/base/Text.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"

// Registers the factory on first use, so callers need no setup step. A nib already registered
// under this name is kept, and the cast gives null if its view is of another type.
std::shared_ptr<KQOutstandingResumeView> KQOutstandingResumeView::loadFromNib() {
    if (!ui::Nib::isRegistered(kNibName)) ui::Nib::registerNib(kNibName, &KQOutstandingResumeView::fromNib);
    return std::dynamic_pointer_cast<KQOutstandingResumeView>(ui::Nib::loadNibNamed(kNibName));
}

std::shared_ptr<ui::View> KQOutstandingResumeView::fromNib() {
    auto view = std::make_shared<KQOutstandingResumeView>(ui::Rect::make(0, 0, 110, 150));
    view->setAccessibilityLabel("outstandingResumeView");
    view->setBackgroundColor(ui::Color::white());
    // Centred across the card: 20 + 70 + 20 makes the width of 110.
    auto icon = std::make_shared<ui::ImageView>(ui::Rect::make(20, 8, 70, 70));
    icon->setAccessibilityLabel("icon");
    icon->layer().cornerRadius = 8;
    icon->setClipsToBounds(true);
    view->addSubview(icon);
    const auto grey = ui::Color::rgb255(102, 102, 102);
    view->name_ = KQFormControls::label(*view, "name", ui::Rect::make(0, 84, 110, 20), 13,
                                        ui::Color::rgb255(51, 51, 51), ui::TextAlignment::Center);
    view->position_ = KQFormControls::label(*view, "position", ui::Rect::make(0, 104, 110, 18), 12, grey,
                                            ui::TextAlignment::Center);
    view->workYears_ = KQFormControls::label(*view, "workYears", ui::Rect::make(0, 122, 110, 18), 12, grey,
                                             ui::TextAlignment::Center);
    // The subview list owns the portrait; the card's own reference is weak, so removing the
    // subview would make icon() null.
    view->icon_ = icon;
    return view;
}

// A null record is stored, but the card keeps showing the previous one. Absent fields become empty
// text, and the brackets stay: a name without a kind of work reads "name()".
void KQOutstandingResumeView::setModel(std::shared_ptr<KQReceiveResumeModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    KQLoadeRemoteImage::kq_setPortraitWithURLString(*icon(), model_->OuiPath.value_or(""),
                                                    ui::ImageBox(icon()->frame().size));
    name()->setText(model_->RealName.value_or("") + "(" + model_->JobType.value_or("") + ")");
    position()->setText(model_->PostName.value_or(""));
    workYears()->setText(model_->WorkYears.value_or(""));
}
