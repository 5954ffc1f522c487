#pragma once

#include <memory>
#include <string>

#include "im/kit/services/VXPublicServiceArticleCell.h"

// A public service's single article: a white card 24 points in from each side, 10 below the
// time stamp, headed by the article's title. A tap on the cell opens the article's address
// (when it has one) through the delegate, with the cell's model. Main thread only.
class VXPublicServiceImgTxtMsgCell : public VXPublicServiceArticleCell {
  public:
    explicit VXPublicServiceImgTxtMsgCell(ui::Rect frame = {});
    std::string className() const override { return "VXPublicServiceImgTxtMsgCell"; }

    void setDataModel(const std::shared_ptr<VXMessageModel>& model) override;

    // The row's height at width, without the time stamp: title (18), date (14), the 200-point
    // picture, digest (14) and the read-all line, with their gaps, and 10 below the card.
    static double getCellHeight(const VXMessageModel& model, double width);

  protected:
    void tapped() override;
};
