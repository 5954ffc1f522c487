#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Classes/Kit/forms/KQOptionListController.h"
#include "Classes/Kit/models/KQPositionInfoModel.h"

// A one-column option screen pushed from a row of the posting form: a tap writes the option's
// text into one field of the record of the screen directly below (a KQEditsPositionInfo) and
// pops back to it; the form shows the value when it appears again. Below anything else nothing
// is written and the chooser still returns. With `lined` the separators are single lines in the
// grouped-table background colour; otherwise the table keeps its own.
class KQPositionOptionChooser : public KQOptionListController {
  public:
    using Field = std::string KQPositionInfoModel::*;

    void viewDidLoad() override;

  protected:
    KQPositionOptionChooser(std::string title, std::vector<std::string> options, Field field,
                            bool lined = true)
        : KQOptionListController(std::move(title), std::move(options)), field_(field), lined_(lined) {}

    void chooseOption(ui::ViewController& below, const std::string& option) override;

  private:
    Field field_;
    bool lined_;
};
