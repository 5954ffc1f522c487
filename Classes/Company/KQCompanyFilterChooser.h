#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Classes/Kit/forms/KQOptionListController.h"
#include "Classes/Kit/models/KQAllowGuestAccess.h"
#include "Classes/Kit/models/KQShaixuanModel.h"

// A company filter of the search results: a tap writes the option into the filters of the
// results screen directly below (a KQTakesCompanyFilters), marks it to search again and pops
// back to it. Below any other screen (the company introduction form fills its fields with its
// own pickers) nothing is written and the chooser only returns. Open to visitors.
class KQCompanyFilterChooser : public KQOptionListController, public KQAllowGuestAccess {
  public:
    using Field = std::optional<std::string> KQShaixuanModel::*;

    void viewDidLoad() override;

  protected:
    KQCompanyFilterChooser(std::string title, std::vector<std::string> options, Field field)
        : KQOptionListController(std::move(title), std::move(options)), field_(field) {}

    void chooseOption(ui::ViewController& below, const std::string& option) override;

  private:
    Field field_;
};

// The company size (规模), written into the filters' guiMo.
class KQChooseGuimoController : public KQCompanyFilterChooser {
  public:
    static constexpr const char* kScene = "KQChooseGuimoController";
    static constexpr const char* kCellIdentifier = "ChooseGuiMoCell";

    KQChooseGuimoController()
        : KQCompanyFilterChooser("选择公司规模",
                                 {"1-20人", "21-50人", "51-100人", "101-500人", "501-1000人", "1000人以上"},
                                 &KQShaixuanModel::guiMo) {}
    std::string className() const override { return kScene; }
};

// The company nature (性质), written into the filters' xingZhi.
class KQChooseXingzhiController : public KQCompanyFilterChooser {
  public:
    static constexpr const char* kScene = "KQChooseXingzhiController";
    static constexpr const char* kCellIdentifier = "ChooseXingZhi";

    KQChooseXingzhiController()
        : KQCompanyFilterChooser("选择公司性质", {"国有企业", "三资企业", "集体企业", "民营企业"},
                                 &KQShaixuanModel::xingZhi) {}
    std::string className() const override { return kScene; }
};
