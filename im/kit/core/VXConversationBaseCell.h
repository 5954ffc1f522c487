#pragma once

#include <memory>
#include <string>

#include "platform/ui/TableViewCell.h"

class VXConversationModel;

// The root of the conversation list's cells: it holds the row it shows. A cell is built once
// and reused for any row; the list hands it each row through setDataModel. Main thread only.
class VXConversationBaseCell : public ui::TableViewCell {
  public:
    explicit VXConversationBaseCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                    std::string reuseIdentifier = {});
    // Leaves the default notification centre (observations made with this cell as owner).
    ~VXConversationBaseCell() override;
    std::string className() const override { return "VXConversationBaseCell"; }

    [[nodiscard]] const std::shared_ptr<VXConversationModel>& model() const { return model_; }
    void setModel(std::shared_ptr<VXConversationModel> model) { model_ = std::move(model); }

    // Stores the row; cells that draw it override this and fill their views.
    virtual void setDataModel(const std::shared_ptr<VXConversationModel>& model);

  private:
    std::shared_ptr<VXConversationModel> model_;
};
