/*
 * Shows styled status text in which only the mentions and links react to touch. The text carries
 * its tappable runs; setupSpecialRects gives each run its rectangles in this view, and
 * touchingSpecialWithPoint looks a point up in them, so the first must run before the second. A
 * touch on a run highlights it and schedules the push of a profile or web page.
 */
#include "Classes/Community/KQStatusTextView.h"

#include "Classes/Community/KQPersonalHomePageController.h"
#include "Classes/Community/KQTextPart.h"
#include "Classes/Kit/categories/UIView+ViewController.h"
#include "Classes/Kit/widgets/WebViewController.h"
#include "platform/base/Queue.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

KQStatusTextView::KQStatusTextView(ui::Rect frame) : ui::TextView(frame) {
    setBackgroundColor(ui::Color::clear());
    setEditable(false);
    setScrollEnabled(false);
    // The text runs 5 points wider on each side than the view, which the padding takes back.
    textContainerInset = {0, -5, 0, -5};
}

// The rectangles go into the KQSpecial objects the text points to, which is why a const method can
// fill them. Copies of the list share these objects, so they are worked out anew before each
// lookup. A run that wraps has several rectangles; empty ones are dropped.
void KQStatusTextView::setupSpecialRects() const {
    if (!attributedText() || attributedText()->empty()) return;
    for (const auto& special : specialsOfText(*attributedText())) {
        special->rects.clear();
        for (const ui::Rect& rect : selectionRectsForRange(special->range))
            if (rect.width() != 0 && rect.height() != 0) special->rects.push_back(rect);
    }
}

std::shared_ptr<KQSpecial> KQStatusTextView::touchingSpecialWithPoint(ui::Point point) const {
    if (!attributedText()) return nullptr;
    for (const auto& special : specialsOfText(*attributedText()))
        for (const ui::Rect& rect : special->rects)
            if (rect.contains(point)) return special;
    return nullptr;
}

// Claims a point only when it lies on a run; a point on plain text counts as outside the view.
bool KQStatusTextView::pointInside(ui::Point point) const {
    setupSpecialRects();
    return touchingSpecialWithPoint(point) != nullptr;
}

void KQStatusTextView::touchesBegan(const ui::Touches& touches) {
    if (touches.empty()) return;
    const ui::Point location = touches.front().locationInView(this);
    setupSpecialRects();
    auto special = touchingSpecialWithPoint(location);
    if (!special) return;
    for (const ui::Rect& rect : special->rects) {
        auto highlight = std::make_shared<ui::View>(rect);
        highlight->setBackgroundColor(ui::Color::groupTableViewBackground());
        highlight->setTag(kHighlightTag);
        highlight->layer().cornerRadius = 5;
        // Index 0 puts the highlight behind the other subviews.
        insertSubview(highlight, 0);
    }
    // A mention is kept in its raw form with the leading "@"; any other run is a link address. The
    // push is scheduled here, at touch down, and the end or cancelling of the touch affects only
    // the highlight.
    if (special->text.starts_with("@"))
        toPersonalHomePage(special->text);
    else
        toURL(special->text);
}

void KQStatusTextView::touchesEnded(const ui::Touches&) {
    // The view may be gone before the delay ends, so the block holds it weakly and then does
    // nothing.
    std::weak_ptr<ui::View> weak = weak_from_this();
    base::mainQueue().asyncAfter(kHighlightLinger, [weak] {
        if (auto view = std::static_pointer_cast<KQStatusTextView>(weak.lock())) view->removeHighlights();
    });
}

void KQStatusTextView::touchesCancelled(const ui::Touches&) {
    removeHighlights();
}

void KQStatusTextView::removeHighlights() {
    // Collected first, because removing a view changes the list of subviews being walked.
    std::vector<std::shared_ptr<ui::View>> highlights;
    for (const auto& subview : subviews())
        if (subview->tag() == kHighlightTag) highlights.push_back(subview);
    for (const auto& highlight : highlights) highlight->removeFromSuperview();
}

void KQStatusTextView::toURL(const std::string& text) {
    if (text.empty()) return;
    const std::string address = text.find("://") == std::string::npos ? "http://" + text : text;
    // A status may carry any text as its link; only web addresses are opened.
    if (!ui::WebView::isWebAddress(address)) return;
    auto page = std::make_shared<WebViewController>();
    page->setUrl(address);
    pushLater(page);
}

void KQStatusTextView::toPersonalHomePage(const std::string& text) {
    // Without a user id in the mention nothing opens.
    const std::optional<std::string> userId = KQTextPart::mentionUserId(text);
    if (!userId) return;
    auto page = std::make_shared<KQPersonalHomePageController>();
    page->setHomeID(*userId);
    pushLater(page);
}

void KQStatusTextView::pushLater(std::shared_ptr<ui::ViewController> screen) {
    // The controller is looked up now but held weakly, while the block keeps the new screen alive.
    // If the controller has gone by then, or has no navigation controller, the screen is dropped.
    std::weak_ptr<ui::ViewController> owner = ViewController::ViewController(*this);
    base::mainQueue().asyncAfter(kPushDelay, [owner, screen] {
        auto controller = owner.lock();
        if (!controller) return;
        if (auto navigation = controller->navigationController())
            navigation->pushViewController(screen, true);
    });
}
