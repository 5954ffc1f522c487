#pragma once

#include <memory>
#include <string>

#include "Classes/Talent/KQResumeRowCell.h"

struct KQCommonResumeManageCellModel;

namespace ui {
class TableView;
}  // namespace ui

// A resume the company received, in its pending and all-resumes lists: the city part of the
// home region, "x岁", when it last changed ("HH时mm分" today, else "MM月dd日"), the photo, the
// unread dot and "【state】".
class KQCommonResumeManageCell : public KQResumeRowCell {
  public:
    static constexpr const char* kReuseIdentifier = "KQCommonResumeManageCell";

    explicit KQCommonResumeManageCell(std::string reuseIdentifier = kReuseIdentifier, bool withMarks = true);
    static std::shared_ptr<KQCommonResumeManageCell> make(std::string reuseIdentifier = kReuseIdentifier);
    // Registers the cell's nib with the table under its reuse identifier.
    static void registerWithTable(ui::TableView& table);
    std::string className() const override { return "KQCommonResumeManageCell"; }

    // Keeps the record and fills every outlet from it.
    void setModel(std::shared_ptr<KQCommonResumeManageCellModel> model);
    [[nodiscard]] const std::shared_ptr<KQCommonResumeManageCellModel>& model() const { return model_; }

  protected:
    // What the time label shows for the record.
    [[nodiscard]] virtual std::string timeTextOf(const KQCommonResumeManageCellModel& record) const;

  private:
    std::shared_ptr<KQCommonResumeManageCellModel> model_;
};
