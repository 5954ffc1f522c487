#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Classes/Jobs/KQSalaryRanges.h"
#include "platform/ui/RangeSlider.h"
#include "platform/ui/TableViewController.h"

struct KQSearchPositonModel;
struct KQShaixuanModel;
namespace ui {
class Button;
}

// The further filters of the resume results' filter bar (scene "KQResumeMoreFilterController" of
// the storyboard "KQSearchResumeController"): work type, sex, order (nearby among them) and the
// monthly, daily and hourly salary ranges on continuous sliders.
//
// It shows the filter record and the criteria it is given and writes its choices into them only
// on `ok`; the order buttons alone act at once: the nearby one asks the nearby block first and
// the others clear the criteria's nearby area. Before it has a record and criteria, `ok` writes
// nothing.
class KQResumeMoreFilterController : public ui::TableViewController, public ui::RangeSliderDelegate {
  public:
    static constexpr const char* kScene = "KQResumeMoreFilterController";
    static constexpr const char* kAny = "不限";
    // The order buttons' tags are the criteria's SearchType values.
    static constexpr int kDefaultOrder = 1;
    static constexpr int kNearbyOrder = 2;
    static constexpr int kNewestOrder = 3;
    // The sliders' scales: thousands of yuan a month, yuan a day, yuan an hour.
    static constexpr KQSalaryRanges::Scales kScales{{{1, 30, 0}, {50, 500, 0}, {10, 100, 0}}};

    KQResumeMoreFilterController();
    ~KQResumeMoreFilterController() override;
    std::string className() const override { return "KQResumeMoreFilterController"; }
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Keeps the record and shows it: an empty work type becomes "不限" in the record; a work type
    // no button has leaves the panel's choice as it was.
    void setModel(std::shared_ptr<KQShaixuanModel> model);
    [[nodiscard]] const std::shared_ptr<KQShaixuanModel>& model() const { return model_; }
    // Keeps the criteria and selects the order of their SearchType (the default without one).
    void setSearchModel(std::shared_ptr<KQSearchPositonModel> searchModel);
    // Asked before the nearby order is chosen; false leaves the order buttons as they were.
    void setSelectedNearbyBlock(std::function<bool()> block) { selectedNearbyBlock_ = std::move(block); }
    // Writes work type, sex, order and the three salary kinds.
    void ok();

    // --- The buttons' actions.
    void selectedWorkType(ui::Button& button);
    void selectedSex(ui::Button& button);
    void selectedOrderby(ui::Button& button);
    void clickRangeSelected(ui::Button& button);

    void rangeSliderDidChange(ui::RangeSlider& slider, double selectedMinimum,
                              double selectedMaximum) override;

    // --- State, as the panel shows it.
    [[nodiscard]] const std::optional<std::string>& workType() const { return workType_; }
    [[nodiscard]] int sex() const { return sex_; }
    [[nodiscard]] int orderBy() const { return orderBy_; }
    [[nodiscard]] std::vector<std::shared_ptr<ui::Button>> workTypeBtns() const {
        return locked(workTypeBtns_);
    }
    [[nodiscard]] std::vector<std::shared_ptr<ui::Button>> sexBtns() const { return locked(sexBtns_); }
    [[nodiscard]] std::vector<std::shared_ptr<ui::Button>> orderByBtns() const {
        return locked(orderByBtns_);
    }
    [[nodiscard]] const KQSalaryRanges& salaries() const { return salaries_; }

  private:
    using WeakButtons = std::vector<std::weak_ptr<ui::Button>>;
    [[nodiscard]] static std::vector<std::shared_ptr<ui::Button>> locked(const WeakButtons& buttons);
    WeakButtons addGroup(const std::string& caption, const std::vector<std::pair<std::string, int>>& choices,
                         void (KQResumeMoreFilterController::*action)(ui::Button&));

    std::shared_ptr<KQShaixuanModel> model_;
    std::shared_ptr<KQSearchPositonModel> searchModel_;
    std::function<bool()> selectedNearbyBlock_;
    std::optional<std::string> workType_;
    int sex_ = -1;
    int orderBy_ = kDefaultOrder;
    WeakButtons workTypeBtns_;
    WeakButtons sexBtns_;
    WeakButtons orderByBtns_;
    KQSalaryRanges salaries_;
};
