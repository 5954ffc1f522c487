#include "Classes/Kit/widgets/KQFilterBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Classes/Kit/forms/KQArrayConst.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextLayout.h"
#include "platform/ui/View.h"

namespace {

// The resume results' work-years tab read "应届毕业..." once that option was chosen: a tab takes
// the chosen option as its title, and every option shows whole on the phone's width.
TEST(KQFilterBarTest, EveryOptionChosenShowsWholeInItsTab) {
    ui::View root(ui::Rect::make(0, 0, 375, 667));
    const std::vector<KQFilterBar::Tab> tabs = {
        {"selectedWorkExperience", "workExperienceLab", "workExperienceImg", "工作经验", nullptr},
        {"selectedEducation", "educationLab", "educationImg", "学历要求", nullptr},
        {"selectedMoreScreening", "moreScreeningLab", "moreScreeningImg", "更多筛选", nullptr},
    };
    const auto bar = KQFilterBar::make(root, 40, tabs, nullptr);
    ASSERT_EQ(bar.tabs.size(), 3u);
    std::vector<std::string> options = KQArrayConst::workExperienceArray();
    for (const auto& option : KQArrayConst::educationalBackgroundArray()) options.push_back(option);
    for (const auto& tab : bar.tabs) {
        for (const auto& option : options) {
            SCOPED_TRACE(option);
            tab.label->setText(option);
            EXPECT_LE(ui::singleLineWidth(option, tab.label->effectiveFont()), tab.label->bounds().width());
            // It shrinks only as much as it must.
            EXPECT_GE(tab.label->effectiveFont().pointSize(), tab.label->font().pointSize() * 0.75);
        }
    }
}

}  // namespace
