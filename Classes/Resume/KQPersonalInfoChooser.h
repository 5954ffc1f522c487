#pragma once

#include <string>
#include <vector>

#include "Classes/Kit/forms/KQOptionListController.h"
#include "Classes/Resume/KQPersonalInfo.h"

// A one-column option screen pushed from a row of the personal-information form. A tap writes
// the option's text into one field of the record of the screen directly below it (a
// KQEditsPersonalInfo) and pops back to that screen, which shows the value when it appears
// again. Below it something else: nothing is written, and the chooser still returns. No mark
// on the current value.
class KQPersonalInfoChooser : public KQOptionListController {
  public:
    using Field = std::string KQPersonalInfo::*;

  protected:
    KQPersonalInfoChooser(std::string title, std::vector<std::string> options, Field field)
        : KQOptionListController(std::move(title), std::move(options)), field_(field) {}

    void chooseOption(ui::ViewController& below, const std::string& option) override;

  private:
    Field field_;
};
