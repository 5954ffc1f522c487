#pragma once

#include <memory>
#include <string>

#include "Classes/Talent/KQResumeRowCell.h"

struct KQReceiveResumeModel;

namespace ui {
class TableView;
}  // namespace ui

// A resume received for one position: the province part of the home region, the age in whole
// years from the birthday, the day it came as the record holds it, the portrait, the unread dot
// and "【state】".
class KQPositonRecieveResumeCell : public KQResumeRowCell {
  public:
    static constexpr const char* kReuseIdentifier = "KQPositonRecieveResumeCell";

    explicit KQPositonRecieveResumeCell(std::string reuseIdentifier = kReuseIdentifier);
    static std::shared_ptr<KQPositonRecieveResumeCell> make(std::string reuseIdentifier = kReuseIdentifier);
    // Registers the cell's nib with the table under its reuse identifier.
    static void registerWithTable(ui::TableView& table);
    std::string className() const override { return "KQPositonRecieveResumeCell"; }

    // Keeps the record and fills every outlet from it.
    void setModel(std::shared_ptr<KQReceiveResumeModel> model);
    [[nodiscard]] const std::shared_ptr<KQReceiveResumeModel>& model() const { return model_; }

  private:
    std::shared_ptr<KQReceiveResumeModel> model_;
};
