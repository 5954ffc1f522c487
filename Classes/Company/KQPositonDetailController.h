#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/ui/AlertView.h"
#include "platform/ui/ViewController.h"

struct KQSearResultModel;

namespace ui {
class ScrollView;
}

// One of the company's posted positions ("职位信息") with a "删除" button: the summary, the
// welfare tags, the duties and the requirements, built in code. No screen opens it yet: whoever
// does sets the position with setModel() and pushes it directly above the posted positions list.
//
// After a deletion the screen below is told to drop the row, when it is such a list (found with
// dynamic_cast); below any other screen nothing is written. Either way the screen pops.
class KQPositonDetailController : public ui::ViewController, public ui::AlertViewDelegate {
  public:
    static constexpr const char* kPageName = "职位详情页";
    static constexpr const char* kConfirmText = "您确定要删除这个职位？";

    std::string className() const override { return "KQPositonDetailController"; }
    std::optional<std::string> pageName() const override;
    void viewDidLoad() override;

    void setModel(std::shared_ptr<KQSearResultModel> model) { model_ = std::move(model); }
    [[nodiscard]] const std::shared_ptr<KQSearResultModel>& model() const { return model_; }
    [[nodiscard]] std::shared_ptr<ui::ScrollView> zwScrollView() const { return zwScrollView_.lock(); }

    // The right bar button "删除": asks for confirmation.
    void deletePosition();
    // The confirmation's answer: "确定" (index 1) deletes.
    void clickedButtonAtIndex(ui::AlertView& alertView, int buttonIndex) override;

  private:
    void deleted();

    std::shared_ptr<KQSearResultModel> model_;
    std::weak_ptr<ui::ScrollView> zwScrollView_;
};
