#pragma once

#include <array>
#include <memory>
#include <string>

#include "Classes/Kit/models/KQReceiveResumeModel.h"
#include "platform/ui/Color.h"
#include "platform/ui/StackConstraints.h"

namespace ui {
class Button;
class View;
}  // namespace ui

// A shown resume's sections stacked in one vertical scroll: the head, "基本信息" with the
// basic information, "工作经验" with a block per work entry, "教育经历" with a block per
// education entry, "自我介绍" with the self-introduction when there is one, and an optional
// button at the end. Each title comes 10 below what is above it; the blocks follow their titles
// directly. The seeker's own preview and the company's resume pages lay it out alike and differ
// only in the titles' look.
class KQResumeSections {
  public:
    static constexpr double kGap = 10;
    static constexpr double kTitleHeight = 35;
    static constexpr double kInfoHeight = 169;
    static constexpr double kEndButtonHeight = 40;
    static constexpr double kEndButtonInset = 16;

    // How the section titles look: the name after its prefix, beside the section's icon, and
    // optionally a hairline along the bottom.
    struct TitleStyle {
        std::string prefix;
        // "基本信息", "工作经验", "教育经历", "自我介绍" in that order.
        std::array<std::string, 4> images;
        ui::Color color;
        bool hairline = false;
    };
    // One space, the section's own icon, a hairline: the seeker's preview and interview management.
    [[nodiscard]] static TitleStyle iconStyle();
    // Two spaces, the block mark on every section, no line: the resume info page.
    [[nodiscard]] static TitleStyle blockStyle();

    // A section's title bar; the tag is the section's number (0 to 3).
    [[nodiscard]] static std::shared_ptr<ui::View> titleView(const std::string& title,
                                                             const std::string& image, int tag,
                                                             const TitleStyle& style);

    struct Built {
        std::shared_ptr<ui::StackedScrollView> scrollView;
        std::shared_ptr<ui::StackedView> contentView;
    };
    struct Options {
        TitleStyle titles;
        // Room left below the scroll view (an action bar's).
        double bottomSpace = 0;
        // Goes 10 below the last section, 40 high, 16 in from both sides, and the content ends
        // 10 below it (a hidden button keeps its place); none: the content ends 10 below the
        // last section.
        std::shared_ptr<ui::View> endButton;
        // Pages others read: a number the owner keeps private is not shown.
        bool hidesSecretPhone = false;
    };
    // Lays the scroll view over host and the sections of model in it.
    static Built build(ui::View& host, const std::shared_ptr<KQReceiveResumeModel>& model,
                       const Options& options);
    // The page's end button: the title on the resume pages' blue, corner radius 3.
    [[nodiscard]] static std::shared_ptr<ui::Button> endButton(const std::string& outlet,
                                                               const std::string& title);
};
