/*
 * Builds the head of a shown resume in code and fills it from a record. loadFromNib runs fromNib
 * through the nib registry; fromNib creates the views, chains them from top to bottom with stack
 * pins and keeps weak references to them. setModel then writes the texts and asks for a new
 * layout. The bottom edge depends on whether the record names a position, so pinBottom chooses it
 * again after each record and before each layout pass.
 */
#include "Classes/Resume/KQResumeHeadView.h"

#include "Classes/Kit/categories/UIButton+KQLoadeRemoteImage.h"
#include "Classes/Kit/forms/KQFormControls.h"
#include "Classes/Kit/models/KQGender.h"
#include "Classes/Kit/request/NSString+DesUtilities.h"
#include "Classes/Kit/widgets/KQTheme.h"
#include "platform/base/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"

namespace {

constexpr double kHeadViewInset = 15;
constexpr double kHeadPortrait = 64;
// 15 + 64 + 12 = 91, the left edge shared by the name, residence and phone lines.
constexpr double kHeadTextLeft = kHeadViewInset + kHeadPortrait + 12;

// The portrait fills its round button whatever the picture's size.
class PortraitButton : public ui::Button {
  public:
    using ui::Button::Button;
    // Handing back the whole content rectangle makes the image view as large as the button; the
    // aspect-fill mode set in fromNib then scales the picture to cover it.
    ui::Rect imageRectForContentRect(const ui::Rect& content) const override { return content; }
};

}  // namespace

// The builder is registered at the first load only, so callers need no setup step. The result is
// null when what the registry returns is not a KQResumeHeadView, and callers have to check for
// that.
std::shared_ptr<KQResumeHeadView> KQResumeHeadView::loadFromNib() {
    if (!ui::Nib::isRegistered(kNibName)) ui::Nib::registerNib(kNibName, &KQResumeHeadView::fromNib);
    return std::dynamic_pointer_cast<KQResumeHeadView>(ui::Nib::loadNibNamed(kNibName));
}

// The nib: the portrait at the left with name, gender and age on its first line, residence and
// phone below; the four facts in two columns under the portrait; the signature; the line of the
// position sent for.
std::shared_ptr<ui::View> KQResumeHeadView::fromNib() {
    const double width = ui::Screen::main().bounds().width();
    auto head = std::make_shared<KQResumeHeadView>();
    head->setFrame(ui::Rect::make(0, 0, width, 200));
    head->setBackgroundColor(ui::Color::white());
    auto& root = *head;
    auto& stack = head->stack;
    const auto dark = ui::Color::rgb255(51, 51, 51), grey = ui::Color::rgb255(102, 102, 102);

    auto portrait =
        std::make_shared<PortraitButton>(ui::Rect::make(kHeadViewInset, 15, kHeadPortrait, kHeadPortrait));
    portrait->setAccessibilityLabel("headBtn");
    portrait->imageView()->setContentMode(ui::ContentMode::ScaleAspectFill);
    root.addSubview(portrait);
    // Half of 64 gives a radius of 32 and so a full circle. Clipping is needed as well, or the
    // picture would show its square corners outside it.
    portrait->layer().cornerRadius = kHeadPortrait / 2;
    portrait->setClipsToBounds(true);
    portrait->setBackgroundColor(ui::Color::white(0.9));
    stack.pinTop(portrait, nullptr, 15);
    stack.fixedHeight(portrait, kHeadPortrait);
    head->headBtn_ = portrait;

    // Makes a label 20 high at a given x. Its y of 0 is a placeholder: the caller has to pin the
    // top, as is done for each line below.
    auto line = [&](const char* outlet, double x, double w, double size, const ui::Color& color) {
        auto label = KQFormControls::label(root, outlet, ui::Rect::make(x, 0, w, 20), size, color);
        stack.fixedHeight(label, 20);
        return label;
    };
    // On a screen 375 wide this is 375 - 91 - 15 = 269. The name gets 134.5 from 91, the gender 30
    // from 225.5, and the age 100.5 from 259.5, which ends at 360, the right inset.
    const double textWidth = width - kHeadTextLeft - kHeadViewInset;
    auto name = line("name", kHeadTextLeft, textWidth * 0.5, 17, dark);
    auto sex = line("sex", kHeadTextLeft + textWidth * 0.5, 30, 14, grey);
    auto age = line("age", kHeadTextLeft + textWidth * 0.5 + 34, textWidth * 0.5 - 34, 14, grey);
    for (const auto& label : {name, sex, age}) stack.pinTop(label, nullptr, 17);
    auto living = line("nowInAddress", kHeadTextLeft, textWidth, 13, grey);
    stack.pinTop(living, name, 4);
    auto phone = line("phone", kHeadTextLeft, textWidth, 13, grey);
    stack.pinTop(phone, living, 2);
    // The outlets are weak members, so they don't keep the views alive; an accessor returns null
    // once its view is gone or if fromNib never ran.
    head->name_ = name;
    head->sex_ = sex;
    head->age_ = age;
    head->nowInAddress_ = living;
    head->phone_ = phone;

    // The facts: two columns of title buttons below the portrait and the phone.
    const double half = (width - 2 * kHeadViewInset) / 2;
    // An even index goes to the left column, an odd one to the right. At a width of 375 half is
    // 172.5, so the columns start at 15 and 187.5.
    auto fact = [&](const char* outlet, int index, const std::shared_ptr<ui::View>& above, double gap) {
        auto button = KQFormControls::button(
            root, outlet, ui::Rect::make(kHeadViewInset + (index % 2) * half, 0, half, 24), "", nullptr);
        button->setTitleColor(grey);
        button->titleLabel()->setFont(ui::Font::systemFont(13));
        button->contentHorizontalAlignment = ui::ControlContentHorizontalAlignment::Left;
        // These buttons only display a title, so they take no touches.
        button->setUserInteractionEnabled(false);
        stack.pinTop(button, above, gap);
        stack.fixedHeight(button, 24);
        return button;
    };
    // The first row clears the portrait (15 + 64 = 79) and the phone (17 + 20 + 4 + 20 + 2 + 20 = 83).
    auto native = fact("nativePlace", 0, phone, 10);
    auto years = fact("workExperience", 1, phone, 10);
    // Both facts of the second row hang from the left fact of the first; as all facts are 24 high,
    // the two columns stay level.
    auto education = fact("education", 0, native, 4);
    auto marital = fact("maritalStatus", 1, native, 4);
    head->nativePlace_ = native;
    head->workExperience_ = years;
    head->education_ = education;
    head->maritalStatus_ = marital;

    auto signature = KQFormControls::label(
        root, "signature", ui::Rect::make(kHeadViewInset, 0, width - 2 * kHeadViewInset, 20), 13, grey);
    signature->setNumberOfLines(0);
    stack.pinTop(signature, education, 10);
    stack.pinSides(signature, kHeadViewInset, kHeadViewInset);
    head->signature_ = signature;

    auto postView = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, 30));
    postView->setAccessibilityLabel("postNameView");
    postView->setBackgroundColor(ui::Color::rgb255(255, 246, 240));
    root.addSubview(postView);
    stack.pinTop(postView, signature, 10);
    stack.pinSides(postView, kHeadViewInset, kHeadViewInset);
    stack.fixedHeight(postView, 30);
    auto post =
        KQFormControls::label(*postView, "postName",
                              ui::Rect::make(10, 0, width - 2 * kHeadViewInset - 20, 30), 14, KQThemeColor());
    post->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    head->postNameView_ = postView;
    head->postName_ = post;
    // There is no record yet, so this ends the head below the signature and gives a new view a
    // bottom edge before setModel is called.
    head->pinBottom();
    return head;
}

std::string KQResumeHeadView::factTitle(const std::optional<std::string>& value) {
    return " " + value.value_or("未填写");
}

// The record is kept even when nothing can be filled in. A null record leaves the old texts
// standing, and a missing name label stands for a view that fromNib did not build.
// hidesSecretPhone_ is read here, so changing it later has no effect on the phone until the next
// call.
void KQResumeHeadView::setModel(std::shared_ptr<KQReceiveResumeModel> model) {
    model_ = std::move(model);
    if (!model_ || !name()) return;
    const KQReceiveResumeModel& resume = *model_;
    if (auto portrait = headBtn())
        KQLoadeRemoteImage::kq_setPortraitWithURLString(*portrait, resume.Path.value_or(""),
                                                        ui::ImageBox(portrait->frame().size),
                                                        ui::ControlStateNormal);
    name()->setText(resume.RealName.value_or(""));
    // Answers carry the gender under "gender" or "Gender".
    sex()->setText(KQGender::femaleOnlyForZero(resume.getGender()));
    age()->setText(base::text::format("%ld岁", long(Des::age(resume.Birthday.value_or("")))));
    nowInAddress()->setText(resume.Living.value_or(""));
    // The number is blanked only when both flags are set: a secret number on a page that does not
    // hide it is still shown, and so is an open number on a page that does.
    phone()->setText(hidesSecretPhone_ && resume.IsSecrecy ? std::string() : resume.Phone.value_or(""));
    nativePlace()->setTitle(factTitle(resume.NativeLand));
    workExperience()->setTitle(factTitle(resume.WorkYears));
    education()->setTitle(factTitle(resume.EducationalBackground));
    maritalStatus()->setTitle(factTitle(resume.MaritalStatus));
    const std::string sign = resume.Signature.value_or("");
    // Absent and empty signatures both get the placeholder, unlike the facts, where an empty value
    // stays empty.
    signature()->setText(sign.empty() ? "个性签名未填写" : sign);
    const std::string post = resume.PostName.value_or("");
    // Hiding the bar does not take away its place in the stack; pinBottom below moves the head's
    // end up to the signature.
    postNameView()->setHidden(post.empty());
    if (!post.empty()) postName()->setText("投-" + post);
    pinBottom();
    // The signature's length and the position line change the head's height, so the views above it
    // have to lay out again too.
    ui::setNeedsLayoutUpwards(this);
}

// Without a record, or with an absent or empty PostName, the signature is the last view. A
// signature 20 high runs from 155 to 175, so the head ends at 175 + 12 = 187; with the position
// line, from 185 to 215, it ends at 227.
void KQResumeHeadView::pinBottom() {
    const bool sentFor = model_ && !model_->PostName.value_or("").empty();
    std::shared_ptr<ui::View> last = sentFor ? postNameView() : nullptr;
    if (!last) last = signature_.lock();
    if (last) stack.pinBottom(last, kBottomGap);
}

void KQResumeHeadView::layoutSubviews() {
    // Has to come before the base layout, which works from the pins.
    pinBottom();
    StackedView::layoutSubviews();
}
