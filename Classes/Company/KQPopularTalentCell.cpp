/*
 * Shows one applicant as a table row with portrait, name and a line of details. registerWithTable
 * makes the cell available for reuse, setModel fills it, and layoutSubviews then shrinks the
 * portrait to a centred square and lets the texts take up the freed width.
 */
#include "Classes/Company/KQPopularTalentCell.h"

#include <algorithm>

#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

// The requested style is ignored: detailTextLabel needs the subtitle layout.
KQPopularTalentCell::KQPopularTalentCell(ui::TableViewCellStyle, std::string reuseIdentifier)
    : ui::TableViewCell(ui::TableViewCellStyle::Subtitle, std::move(reuseIdentifier)) {
    textLabel()->setFont(ui::Font::boldSystemFont(15));
    detailTextLabel()->setFont(ui::Font::systemFont(13));
    detailTextLabel()->setTextColor(ui::Color::gray());
}

void KQPopularTalentCell::registerWithTable(ui::TableView& table) {
    table.registerClass([](const std::string& identifier) { return std::make_shared<KQPopularTalentCell>(
                                                                ui::TableViewCellStyle::Subtitle, identifier); },
                        kReuseIdentifier);
}

// Joins the parts that have text, so no separator is left dangling: "Designer", no years and
// "Bachelor" give "Designer | Bachelor".
std::string KQPopularTalentCell::detailText(const KQReceiveResumeModel& model) {
    std::string text;
    for (const auto* part : {&model.PostName, &model.WorkYears, &model.EducationalBackground}) {
        if (!part->has_value() || (*part)->empty()) continue;
        if (!text.empty()) text += " | ";
        text += **part;
    }
    return text;
}

void KQPopularTalentCell::setModel(std::shared_ptr<KQReceiveResumeModel> model) {
    model_ = std::move(model);
    if (!model_) return;
    // A missing name is written as empty text, so a reused cell does not keep the previous one.
    textLabel()->setText(model_->RealName.value_or(""));
    detailTextLabel()->setText(detailText(*model_));
    KQLoadeRemoteImage::kq_setPortraitWithURLString(*imageView(), model_->getHeadPath().value_or(""),
                                                    ui::ImageBox(kPortraitSide, kPortraitSide));
}

void KQPopularTalentCell::layoutSubviews() {
    // The base layout has to run first, as the frames it sets are measured and corrected below.
    ui::TableViewCell::layoutSubviews();
    // The row sizes its picture by the picture: a portrait as tall as the row would touch the
    // rows above and below it. The texts follow the smaller square.
    auto portrait = imageView();
    if (!portrait || !portrait->image()) return;
    const ui::Rect shown = portrait->frame();
    // The smallest of the three, so the picture is never enlarged. A side of 44 in a row 60 high
    // sits at y 8.
    const double side = std::min({shown.width(), shown.height(), kPortraitSide});
    portrait->setFrame(ui::Rect::make(shown.x(), (bounds().height() - side) / 2, side, side));
    portrait->setContentMode(ui::ContentMode::ScaleAspectFill);
    portrait->setClipsToBounds(true);
    portrait->layer().cornerRadius = 4;
    // A picture 60 wide cut to 44 frees 16: both labels move 16 left and grow by 16, keeping their
    // right edge.
    const double gained = shown.width() - side;
    for (const auto& label : {textLabel(), detailTextLabel()}) {
        const ui::Rect frame = label->frame();
        label->setFrame(ui::Rect::make(frame.x() - gained, frame.y(), frame.width() + gained, frame.height()));
    }
}
