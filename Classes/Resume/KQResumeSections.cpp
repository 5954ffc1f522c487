/*
 * Assembles a whole resume page inside a host view: a scroll view holding one stacked column of
 * head, job intention, work experience, education, self-introduction and an optional end button.
 * build runs the column from top to bottom, hanging each block under the one before, and puts a
 * title bar before each of the four named sections. The two title styles are ready-made choices
 * for its options. Since the blocks are pinned to each other, the column's height, and with it the
 * scrolling height, follows from what was added.
 */
#include "Classes/Resume/KQResumeSections.h"

#include <optional>

#include "Classes/Kit/models/KQShowsResumeRecord.h"
#include "Classes/Resume/KQResumeEntryBlock.h"
#include "Classes/Resume/KQResumeHeadView.h"
#include "Classes/Resume/KQResumeInfomation.h"
#include "Classes/Resume/KQRuseumEdu.h"
#include "Classes/Resume/KQRuseumWorkExperience.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Nib.h"

namespace {

// The self-introduction block belongs to the talent screens: loaded by its nib's name.
constexpr const char* kSectionsSelfIntroductionNib = "KQSelfIntroductionView";
const ui::Color kSectionsBackground = ui::Color::rgb255(239, 239, 244);
// The index is the section number used in build. It also picks the style's image and becomes the
// title bar's tag, so the order matters in all three places.
constexpr std::array<const char*, 4> kSectionNames = {"基本信息", "工作经验", "教育经历", "自我介绍"};

}  // namespace

KQResumeSections::TitleStyle KQResumeSections::iconStyle() {
    return {" ",
            {"jianli_jbxx", "jianli_gzjy", "jianli_jyjl", "jianli_zwjs"},
            ui::Color::rgb255(62, 58, 57),
            true};
}

// The same image is repeated because build looks up one per section; the title gets a wider gap
// after it and no line below.
KQResumeSections::TitleStyle KQResumeSections::blockStyle() {
    return {"  ",
            {"jianli_cell_block", "jianli_cell_block", "jianli_cell_block", "jianli_cell_block"},
            ui::Color::rgb255(51, 51, 51),
            false};
}

std::shared_ptr<ui::View> KQResumeSections::titleView(const std::string& title, const std::string& image,
                                                      int tag, const TitleStyle& style) {
    // A starting width only: build pins the bar's sides to the column, and the line below
    // stretches with it through its flexible width.
    const double width = 375;
    auto bar = std::make_shared<ui::View>(ui::Rect::make(0, 0, width, kTitleHeight));
    bar->setBackgroundColor(ui::Color::white());
    bar->setTag(tag);
    auto button = std::make_shared<ui::Button>(ui::Rect::make(8, 0, 100, kTitleHeight));
    button->setTitle(style.prefix + title);
    button->setImage(ui::Image::named(image), ui::ControlStateNormal);
    button->setTitleColor(style.color);
    button->titleLabel()->setFont(ui::Font::systemFont(16));
    // The button serves to set an image beside a title; it takes no touches.
    button->setUserInteractionEnabled(false);
    bar->addSubview(button);
    if (style.hairline) {
        auto line = std::make_shared<ui::Label>(ui::Rect::make(16, kTitleHeight - 0.5, width - 32, 0.5));
        line->setBackgroundColor(ui::Color::rgb255(198, 198, 198));
        line->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleTopMargin);
        bar->addSubview(line);
    }
    return bar;
}

// The button comes without an action, which the caller has to attach. Its x, y and width are
// starting values that build replaces by pinning.
std::shared_ptr<ui::Button> KQResumeSections::endButton(const std::string& outlet, const std::string& title) {
    auto button = std::make_shared<ui::Button>(ui::Rect::make(kEndButtonInset, 0, 343, kEndButtonHeight));
    button->setAccessibilityLabel(outlet);
    button->setTitle(title, ui::ControlStateNormal);
    button->setTitleColor(ui::Color::white());
    button->setBackgroundColor(ui::Color::rgb255(57, 201, 209));
    button->layer().cornerRadius = 3;
    return button;
}

KQResumeSections::Built KQResumeSections::build(ui::View& host,
                                                const std::shared_ptr<KQReceiveResumeModel>& model,
                                                const Options& options) {
    // The host needs its size before the call. A host 600 high with a bottomSpace of 50 gives a
    // scroll view of 550, and a bottomSpace larger than the host gives 0 instead of a negative
    // height.
    const ui::Rect bounds = host.bounds();
    auto scroll = std::make_shared<ui::StackedScrollView>(
        ui::Rect::make(0, 0, bounds.width(), std::max(0.0, bounds.height() - options.bottomSpace)));
    scroll->setAccessibilityLabel("scrollView");
    scroll->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    scroll->showsVerticalScrollIndicator = false;
    scroll->setBackgroundColor(kSectionsBackground);
    host.addSubview(scroll);
    auto content = std::make_shared<ui::StackedView>(ui::Rect::make(0, 0, bounds.width(), 0));
    content->setAccessibilityLabel("contentView");
    content->setBackgroundColor(kSectionsBackground);
    scroll->addSubview(content);
    // Pinning the column to the top, sides and bottom makes the scroll view take its content
    // height from the column.
    scroll->stack.pinTop(content, nullptr, 0);
    scroll->stack.pinSides(content, 0, 0);
    scroll->stack.pinBottom(content, 0);

    auto& stack = content->stack;
    std::shared_ptr<ui::View> last;
    // Appends a block below last and makes it the new last. A null block is skipped without
    // touching last, so the next one closes the gap. Without a height the block is left to its own
    // fitting height.
    auto add = [&](const std::shared_ptr<ui::View>& block, double gap,
                   std::optional<double> height = std::nullopt, double inset = 0) {
        if (!block) return;
        content->addSubview(block);
        stack.pinTop(block, last, gap);
        stack.pinSides(block, inset, inset);
        if (height) stack.fixedHeight(block, *height);
        last = block;
    };
    auto title = [&](int section) {
        add(titleView(kSectionNames[section], options.titles.images[section], section, options.titles), kGap,
            kTitleHeight);
    };

    // Without a record the page holds just the end button, if there is one.
    if (model) {
        auto head = KQResumeHeadView::loadFromNib();
        if (head) {
            // Has to precede setModel, which reads the flag while filling in the phone.
            head->setHidesSecretPhone(options.hidesSecretPhone);
            head->setModel(model);
        }
        add(head, 0);
        title(0);
        auto info = KQResumeInfomation::loadFromNib();
        if (info) info->setModel(model);
        add(info, 0, kInfoHeight);
        // The title is added whether or not the record has entries, so an empty list leaves a bar
        // with nothing under it; the same holds for the sections below.
        title(1);
        for (const auto& block :
             KQResumeEntryBlock::blocksFor<KQRuseumWorkExperience>(model, model->workExperienceInfo))
            add(block, 0);
        title(2);
        for (const auto& block : KQResumeEntryBlock::blocksFor<KQRuseumEdu>(model, model->educationInfo))
            add(block, 0);
        title(3);
        if (!model->SelfIntroduction.value_or("").empty()) {
            auto intro = ui::Nib::loadNibNamed(kSectionsSelfIntroductionNib);
            // The block is reached through the record interface, so its class need not be known
            // here. If the nib gives nothing or a view without that interface, the block is left
            // out and only the title remains.
            if (auto* shows = dynamic_cast<KQShowsResumeRecord*>(intro.get())) {
                shows->setModel(model);
                add(intro, 0);
            }
        }
    }
    add(options.endButton, kGap, kEndButtonHeight, kEndButtonInset);
    // Done last, when the final block is known: this pin closes the column and gives it its
    // height. With no record and no end button there is nothing to pin.
    if (last) stack.pinBottom(last, kGap);
    scroll->setNeedsLayout();
    // Lays out at once, so the caller gets the views back after a layout pass and not before it.
    scroll->layoutIfNeeded();
    return {scroll, content};
}
