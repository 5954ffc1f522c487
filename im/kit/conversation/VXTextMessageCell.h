#pragma once

#include <memory>
#include <string>
#include <utility>

#include "im/kit/conversation/VXAttributedLabel.h"
#include "im/kit/conversation/VXMessageCell.h"

namespace ui {
class Button;
class Image;
class GestureRecognizer;
class ImageView;
}  // namespace ui

// A text message: the text in a stretchable bubble that grows with it up to a width derived
// from the row width and the portrait size, its links and phone numbers blue and tappable,
// and, for a customer-service robot answer that asks for a rating, the two rating buttons.
//
// Taps on the text are the label's: the link or number under the finger goes to the delegate
// (only http and https links; a number as "tel://" with its digits, "+", "-" and blanks),
// anything else is a tap on the message.
class VXTextMessageCell : public VXMessageCell, public VXAttributedLabelDelegate {
  public:
    static constexpr double kTextFontSize = 16;

    explicit VXTextMessageCell(ui::Rect frame = {});
    ~VXTextMessageCell() override;
    std::string className() const override { return "VXTextMessageCell"; }

    [[nodiscard]] const std::shared_ptr<VXAttributedLabel>& textLabel() const { return textLabel_; }
    [[nodiscard]] const std::shared_ptr<ui::ImageView>& bubbleBackgroundView() const { return bubbleBackgroundView_; }
    // Present only while the bound model asks for a rating.
    [[nodiscard]] const std::shared_ptr<ui::Button>& acceptBtn() const { return acceptBtn_; }
    [[nodiscard]] const std::shared_ptr<ui::Button>& rejectBtn() const { return rejectBtn_; }

    // Detected text in blue, no underline; the same for the highlighted state.
    static VXTextAttributesByType attributeDictionary();
    static VXTextAttributesByType highlightedAttributeDictionary() { return attributeDictionary(); }

    // The widest the text may be in a row of the given width: the row less both portraits
    // with their margins, less 40.
    static double maxTextWidth(double rowWidth);
    // The text measured as the cell and the screen's row sizing measure it (system font 16,
    // wrapped at maxTextWidth); no text measures 0 x 0.
    static ui::Size measureMessageText(const std::string& text, double rowWidth);
    // The same for a model's text content (0 x 0 for a model without one), kept in the model
    // for that text and width (main thread only, as the model).
    static ui::Size measureMessageText(VXMessageModel& model, double rowWidth);

    void setDataModel(const std::shared_ptr<VXMessageModel>& model) override;
    // Measures the text and places bubble, label, rating buttons and the content area.
    void setAutoLayout();

    void longPressed(ui::GestureRecognizer& recognizer);
    void didAccepted() { evaluate(true); }
    void didRejected() { evaluate(false); }
    void evaluate(bool resolved);

    // The label's taps.
    void attributedLabelDidSelectLinkWithURL(VXAttributedLabel& label, const std::string& url) override;
    void attributedLabelDidSelectLinkWithPhoneNumber(VXAttributedLabel& label, const std::string& phoneNumber) override;
    void attributedLabelDidTapLabel(VXAttributedLabel& label, const std::string& content) override;

  private:
    void layoutRatingButtons(bool needed, double bw, double bh);

    std::shared_ptr<ui::ImageView> bubbleBackgroundView_;
    std::shared_ptr<VXAttributedLabel> textLabel_;
    std::shared_ptr<ui::Button> acceptBtn_;
    std::shared_ptr<ui::Button> rejectBtn_;
    // Received and own: the artwork as loaded and its stretchable form.
    std::pair<std::shared_ptr<const ui::Image>, std::shared_ptr<const ui::Image>> bubbleImages_[2];
};
