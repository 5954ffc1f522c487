/*
 * Checks that the self-introduction block fits its height to its text: the test sets a record,
 * lays the block out at its fitting height and compares that height with the bottom edge of the
 * dashed line.
 */
#include "Classes/Talent/KQSelfIntroductionView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/StackConstraints.h"

namespace {

// Lays the block out at its fitting height, as a host's stack does.
double layOut(ui::View& block) {
    return ui::layOutAtFittingHeight(block);
}

TEST(KQSelfIntroductionViewTest, EndsAtItsDashedLineAndGrowsWithTheText) {
    auto record = std::make_shared<KQReceiveResumeModel>();
    record->SelfIntroduction = "一行";
    auto view = KQSelfIntroductionView::loadFromNib();
    view->setModel(record);
    EXPECT_EQ(view->selfIntroduction()->text(), "一行");
    const double one = layOut(*view);
    EXPECT_DOUBLE_EQ(one, view->xuxian()->frame().maxY());
    std::string longer;
    for (int i = 0; i < 10; ++i) longer += "从业八年，熟悉黄金与钻石首饰的设计和生产。";
    record->SelfIntroduction = longer;
    view->setModel(record);
    EXPECT_GT(layOut(*view), one + 40);
    // Reads the frame left by the layOut call just above, so it has to come after it.
    EXPECT_DOUBLE_EQ(view->frame().height(), view->xuxian()->frame().maxY());
}

}  // namespace
