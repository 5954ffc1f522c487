#pragma once

#include <memory>
#include <string>

#include "Classes/Community/KQSpecial.h"
#include "platform/ui/TextView.h"

// The read-only text of a status, a repost, a likers line or a comment. A tap on one of the
// text's tappable runs (KQSpecial) highlights it and opens its target: a mention the user's
// personal home page, a link the in-app web page. Taps beside the runs fall through to the
// view beneath, so a text inside a table cell leaves the cell's row selection working.
class KQStatusTextView : public ui::TextView {
  public:
    // Highlights of a pressed run carry this tag.
    static constexpr int kHighlightTag = 999;
    // The highlight goes this long after the finger lifts; pages are pushed this long after
    // the press.
    static constexpr double kHighlightLinger = 0.1;
    static constexpr double kPushDelay = 0.5;

    explicit KQStatusTextView(ui::Rect frame = {});
    std::string className() const override { return "KQStatusTextView"; }

    // Refreshes the rectangles of every run of the current text.
    void setupSpecialRects() const;
    // The first run, in list order, one of whose rectangles holds point; none elsewhere.
    [[nodiscard]] std::shared_ptr<KQSpecial> touchingSpecialWithPoint(ui::Point point) const;

    bool pointInside(ui::Point point) const override;
    void touchesBegan(const ui::Touches& touches) override;
    void touchesEnded(const ui::Touches& touches) override;
    void touchesCancelled(const ui::Touches& touches) override;

    // Opens a link in the in-app web page: "http://" goes before a text without "://"; only
    // http and https addresses open, any other scheme opens nothing.
    void toURL(const std::string& text);
    // Opens the personal home page of a mention's user.
    void toPersonalHomePage(const std::string& text);

  private:
    void removeHighlights();
    void pushLater(std::shared_ptr<ui::ViewController> screen);
};
