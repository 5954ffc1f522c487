/*
 * Creates the row's labels, tag buttons and optional marks on first use, fills them from a Texts
 * value and places them by fixed offsets. A subclass calls show, which builds when needed, sets
 * the contents and asks for layout; layoutSubviews then gives the controls their frames. The
 * outlets are weak, so the content view is what keeps the controls alive, and withMarks_ decides
 * both which controls exist and where the text column starts.
 */
#include "Classes/Talent/KQResumeRowCell.h"

#include <algorithm>

#include "Classes/Kit/categories/UIImageView+KQLoadeRemoteImage.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageShapes.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {
constexpr double kResumeRowInset = 10;
constexpr double kResumeRowPhotoSide = 60;
constexpr double kResumeRowDotSide = 8;
constexpr double kResumeRowRightColumn = 110;
constexpr double kResumeRowTagWidth = 90;

// The tag buttons' titles keep a blank before the text, where the nib's icon sits.
void setResumeRowTagTitle(const std::shared_ptr<ui::Button>& button, const std::string& text) {
    // An empty text still gives a title of one blank.
    if (button) button->setTitle(" " + text);
}
}  // namespace

KQResumeRowCell::KQResumeRowCell(std::string reuseIdentifier, bool withMarks)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)), withMarks_(withMarks) {}

void KQResumeRowCell::build() {
    // The position label doubles as the sign that the cell is built, so repeated calls add no
    // second set of controls.
    if (positonName()) return;
    auto& content = *contentView();
    if (withMarks_) {
        auto photo = std::make_shared<ui::ImageView>();
        photo->setAccessibilityLabel("headPath");
        content.addSubview(photo);
        headPath_ = photo;
        auto dot = std::make_shared<ui::ImageView>(ui::circleImage(ui::Color::red_(), kResumeRowDotSide));
        dot->setAccessibilityLabel("redDot");
        // Hidden until show learns that the record is unread.
        dot->setHidden(true);
        content.addSubview(dot);
        redDot_ = dot;
        status_ = KQFormControls::label(content, "status", {}, 13, ui::Color::rgb255(250, 100, 40),
                                        ui::TextAlignment::Right);
    }
    positonName_ = KQFormControls::label(content, "positonName", {}, 15, ui::Color::black());
    name_ = KQFormControls::label(content, "name", {}, 14, ui::Color::darkGray());
    gender_ = KQFormControls::label(content, "gender", {}, 13, ui::Color::gray());
    age_ = KQFormControls::label(content, "age", {}, 13, ui::Color::gray());
    // Pairs each weak member with its label so that one loop can create the three tags and store
    // each through the pointer.
    const std::pair<std::weak_ptr<ui::Button>*, const char*> tags[] = {
        {&NativeLand_, "NativeLand"},
        {&WorkYears_, "WorkYears"},
        {&EducationalBackground_, "EducationalBackground"}};
    for (const auto& [slot, outlet] : tags) {
        auto button = KQFormControls::button(content, outlet, {}, "", nullptr);
        button->setTitleColor(ui::Color::gray());
        // The tags only display text; without this a touch on them would be taken by the button
        // instead of selecting the row.
        button->setUserInteractionEnabled(false);
        *slot = button;
    }
    Salary_ = KQFormControls::label(content, "Salary", {}, 13, ui::Color::rgb255(250, 100, 40));
    time_ = KQFormControls::label(content, "time", {}, 12, ui::Color::gray(), ui::TextAlignment::Right);
}

void KQResumeRowCell::show(const Texts& texts) {
    // Must come first, since the lines below use the outlets without checking them.
    build();
    positonName()->setText(texts.positonName);
    name()->setText(texts.name);
    gender()->setText(texts.gender);
    age()->setText(texts.age);
    setResumeRowTagTitle(NativeLand(), texts.city);
    setResumeRowTagTitle(WorkYears(), texts.workYears);
    setResumeRowTagTitle(EducationalBackground(), texts.education);
    Salary()->setText(texts.salary);
    time()->setText(texts.time);
    // The photo, dot and state are null without marks, so their texts are then ignored.
    if (auto photo = headPath())
        KQLoadeRemoteImage::kq_setPortraitWithURLString(
            *photo, texts.photo, ui::ImageBox(kResumeRowPhotoSide, kResumeRowPhotoSide));
    if (auto dot = redDot()) dot->setHidden(!texts.unread);
    if (auto state = status()) state->setText(texts.status);
    // Controls built just now have no frames yet, so a layout pass has to follow.
    setNeedsLayout();
}

void KQResumeRowCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // Layout can run before the first show, when there is nothing to place.
    if (!positonName()) return;
    const double width = contentView()->bounds().width();
    // The text starts at 10 * 2 + 60 = 80 beside a photo, or at 10 * 1.5 = 15 without one.
    const double left = withMarks_ ? kResumeRowInset * 2 + kResumeRowPhotoSide : kResumeRowInset * 1.5;
    const double right = width - kResumeRowInset;
    // The width left of the right column: in a cell 320 wide without marks, 310 - 110 - 15 = 185.
    // A narrow cell gives 0 instead of a negative width.
    const double middle = std::max(0.0, right - kResumeRowRightColumn - left);
    if (auto photo = headPath())
        photo->setFrame(ui::Rect::make(kResumeRowInset, 33, kResumeRowPhotoSide, kResumeRowPhotoSide));
    // Centres the dot on the photo's top right corner: its origin is (66, 29) and its side 8, so
    // its centre is (70, 33).
    if (auto dot = redDot())
        dot->setFrame(ui::Rect::make(kResumeRowInset + kResumeRowPhotoSide - kResumeRowDotSide / 2,
                                     33 - kResumeRowDotSide / 2, kResumeRowDotSide, kResumeRowDotSide));
    positonName()->setFrame(ui::Rect::make(left, 10, middle, 20));
    if (auto state = status())
        state->setFrame(ui::Rect::make(right - kResumeRowRightColumn, 10, kResumeRowRightColumn, 20));
    name()->setFrame(ui::Rect::make(left, 36, 80, 20));
    gender()->setFrame(ui::Rect::make(left + 84, 36, 24, 20));
    age()->setFrame(ui::Rect::make(left + 112, 36, 50, 20));
    // The tags stand side by side at a fixed width whatever the cell's width: without marks they
    // start at 11, 101 and 191.
    double x = left - 4;
    for (const auto& button : {NativeLand(), WorkYears(), EducationalBackground()}) {
        button->setFrame(ui::Rect::make(x, 62, kResumeRowTagWidth, 22));
        x += kResumeRowTagWidth;
    }
    Salary()->setFrame(ui::Rect::make(left, 94, middle, 20));
    time()->setFrame(ui::Rect::make(right - kResumeRowRightColumn, 94, kResumeRowRightColumn, 20));
}
