#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"

namespace ui {
class Button;
class PageControl;
}  // namespace ui
class VXEmojiBoardView;
class VXEmojiPageControl;

class VXEmojiViewDelegate {
  public:
    virtual ~VXEmojiViewDelegate() = default;
    // The emoji tapped, or nullopt for the delete key.
    virtual void didTouchEmojiView(VXEmojiBoardView& emojiView,
                                   const std::optional<std::string>& touchedEmoji) {}
    virtual void didSendButtonEvent(VXEmojiBoardView& emojiView, ui::Button& sendButton) {}
};

// The emoji keyboard below the chat input bar: pages of emoji keys read from "Emoji.plist", three
// rows on a 44-point pitch with a delete key closing every page, the page dots and a Send key
// in the bottom-right corner. Keys are made two pages at a time: at creation and whenever a
// drag starts, so opening the board costs the same however long the list is.
class VXEmojiBoardView : public ui::View, public ui::ScrollViewDelegate {
  public:
    static constexpr double kPagingAreaHeight = 178;
    static constexpr double kPitch = 44;
    static constexpr double kKeySize = 35;
    static constexpr int kRows = 3;
    static constexpr double kSendButtonWidth = 80;
    static constexpr double kSendButtonHeight = 42;

  private:
    struct Passkey {
        explicit Passkey() = default;
    };

  public:
    // Builds the board (its subviews need it shared first); the board is its paging area's
    // delegate.
    static std::shared_ptr<VXEmojiBoardView> make(ui::Rect frame);
    VXEmojiBoardView(Passkey, ui::Rect frame);
    std::string className() const override { return "VXEmojiBoardView"; }

    std::weak_ptr<VXEmojiViewDelegate> delegate;

    [[nodiscard]] const std::optional<std::vector<std::string>>& faceEmojiArray() const {
        return faceEmojiArray_;
    }
    [[nodiscard]] const std::shared_ptr<ui::ScrollView>& emojiBackgroundView() const {
        return emojiBackgroundView_;
    }
    [[nodiscard]] const std::shared_ptr<VXEmojiPageControl>& pageControl() const { return pageControl_; }
    [[nodiscard]] const std::shared_ptr<ui::Button>& sendButton() const { return sendButton_; }
    [[nodiscard]] int emojiTotal() const { return emojiTotal_; }
    [[nodiscard]] int emojiColumn() const { return emojiColumn_; }
    [[nodiscard]] int emojiRow() const { return emojiRow_; }
    [[nodiscard]] int emojiMaxCountPerPage() const { return emojiMaxCountPerPage_; }
    [[nodiscard]] int emojiTotalPage() const { return emojiTotalPage_; }
    [[nodiscard]] double emojiMariginHorizontalMin() const { return emojiMariginHorizontalMin_; }
    [[nodiscard]] int emojiLoadedPage() const { return emojiLoadedPage_; }

    // Shown, the board sits its height above the screen's bottom edge; hidden, just below it.
    void setHidden(bool hidden);
    static double getBoardViewBottonOriginY();

    void generateDefaultLayoutParameters();
    void loadLabelView();
    // Makes the keys of the next two pages not made yet.
    void loadEmojiViewPartly();

    void emojiBtnHandle(ui::Button& button);
    void sendBtnHandle(ui::Button& button);
    void pageTurn(ui::PageControl& pageControl);

    void scrollViewWillBeginDragging(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override;

  private:
    void build();
    void addKey(const std::shared_ptr<ui::Button>& key, ui::Rect frame);

    std::optional<std::vector<std::string>> faceEmojiArray_;
    std::shared_ptr<ui::ScrollView> emojiBackgroundView_;
    std::shared_ptr<VXEmojiPageControl> pageControl_;
    std::shared_ptr<ui::Button> sendButton_;
    int emojiTotal_ = 0;
    int emojiColumn_ = 0;
    int emojiRow_ = kRows;
    int emojiMaxCountPerPage_ = 0;
    int emojiTotalPage_ = 0;
    double emojiSpanHorizontal_ = kPitch;
    double emojiSpanVertial_ = kPitch;
    double emojiMariginHorizontalMin_ = 6;
    int emojiLoadedPage_ = 0;
};
