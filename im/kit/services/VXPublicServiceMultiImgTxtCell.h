#pragma once

#include <memory>
#include <string>

#include "im/kit/services/VXPublicServiceArticleCell.h"

class VXPublicServiceMultiRichContentMessage;

// A public service's card of several articles, 24 points in from each side and 5 below the
// time stamp, headed by the first article's title. A tap opens the first article's address
// (when it has one) through the delegate, without a model. Main thread only.
class VXPublicServiceMultiImgTxtCell : public VXPublicServiceArticleCell {
  public:
    explicit VXPublicServiceMultiImgTxtCell(ui::Rect frame = {});
    std::string className() const override { return "VXPublicServiceMultiImgTxtCell"; }

    void setDataModel(const std::shared_ptr<VXMessageModel>& model) override;

    // The card's height at width: 175 for the first article and 65 for each further one; 0
    // without articles.
    static double getCellHeight(const VXPublicServiceMultiRichContentMessage& content, double width);

  protected:
    void tapped() override;
};
