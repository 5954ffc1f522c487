/*
 * Paints trees of views through a Canvas, for pictures and PNG files over a Cairo surface or for a
 * caller's own canvas. The render() overloads go through renderToImage(), which sets up the pixels
 * and calls drawViews(); that places each top view at the origin and hands it to drawView(), which
 * recurses through the subviews. An Overlay worked out once per top view travels down the
 * recursion, so that the text input being edited gets its caret or selection when its turn comes.
 */
#include "platform/ui/Render.h"

#include <algorithm>

#include <cairo.h>

#include <cmath>

#include "platform/base/Clock.h"
#include "platform/base/Files.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/KeyboardWindow.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace ui {
namespace {

// What the phone draws over the views of a window.
struct Overlay {
    const View* editing = nullptr;  // the first responder, when a text input
    const KeyInput* input = nullptr;
    bool caretShown = true;
};

// In the result, editing and input are either both set or both null: a first responder counts when
// it is a KeyInput and a View at once. drawView() relies on this when it dereferences input after
// comparing editing alone.
Overlay overlayOf(const View& top, CaretBlink blink, double uptime) {
    Overlay overlay;
    const auto* window = dynamic_cast<const Window*>(&top);
    if (!window) return overlay;
    Responder* responder = window->firstResponder();
    overlay.input = dynamic_cast<const KeyInput*>(responder);
    overlay.editing = overlay.input ? dynamic_cast<const View*>(responder) : nullptr;
    if (!overlay.editing) overlay.input = nullptr;
    if (overlay.input && blink == CaretBlink::OnTheClock)
        overlay.caretShown = overlay.input->caretShownAt(uptime);
    return overlay;
}

// The caret, or the highlight of what is selected, in the view's own coordinates.
void drawCaret(Canvas& canvas, const View& view, const KeyInput& input, bool caretShown) {
    const Color tint = view.tintColor().value_or(Color::rgb(0, 122 / 255.0, 1));
    const TextRange selection = input.selectedRange();
    canvas.save();
    // Keeps a caret or selection that lies in scrolled-away text from showing outside the input.
    canvas.clipToRect(view.bounds());
    if (selection.length > 0) {
        for (const Rect& rect : input.selectionRectsForRange(selection))
            canvas.fillRect(rect, tint.withAlpha(0.2));
    } else if (caretShown) {
        canvas.fillRect(input.caretRectForPosition(selection.location), tint);
    }
    canvas.restore();
}

// Draws from back to front: shadow, background, the view's own drawing, caret, subviews, border. A
// hidden or fully transparent view returns at once and takes its whole subtree with it.
void drawView(Canvas& canvas, const View& view, const Overlay& overlay) {
    if (view.isHidden() || view.alpha() <= 0.001) return;
    const Rect b = view.bounds();
    canvas.save();
    // Into the view's own coordinates: its centre, its transform, then its bounds origin.
    canvas.translate(view.center().x, view.center().y);
    if (!view.transform().isIdentity()) canvas.concat(view.transform());
    // The transform sits between the two moves, so it turns and scales about the centre. Without
    // one, a centre of (50, 30) and a size of 40 by 20 put the top left corner at (30, 20).
    canvas.translate(-b.width() / 2, -b.height() / 2);
    // The view and its subviews are composed as one picture and then faded together; fading them
    // one by one would let covered parts show through.
    const bool group = view.alpha() < 0.999;
    if (group) canvas.beginTransparencyGroup(view.alpha());

    const Layer& layer = view.layer();
    const Rect local = Rect::make(0, 0, b.width(), b.height());
    // The shadow is the background's shape, offset and in the shadow's colour, so a view with no
    // visible background casts none here. It is drawn first for the background to lie over it.
    if (layer.shadowOpacity > 0 && layer.shadowColor && view.backgroundColor() && !view.backgroundColor()->isClear()) {
        canvas.fillRoundedRect(local.offsetBy(layer.shadowOffset.width, layer.shadowOffset.height), layer.cornerRadius,
                               layer.shadowColor->withAlpha(layer.shadowColor->alpha * layer.shadowOpacity));
    }
    if (view.backgroundColor() && !view.backgroundColor()->isClear())
        canvas.fillRoundedRect(local, layer.cornerRadius, *view.backgroundColor());

    // This inner save holds the clip and the scroll offset. It is restored before the border is
    // stroked, so the border is neither clipped nor scrolled away.
    canvas.save();
    if (view.clipsToBounds()) canvas.clipToRoundedRect(local, layer.cornerRadius);
    // A bounds origin other than zero is scrolling: at y = 100 the contents move up by 100 points.
    canvas.translate(-b.x(), -b.y());
    {
        // Each view draws into a canvas of its own: what it sets (a shadow) stays with it.
        Canvas own = canvas.onSameTarget();
        own.save();
        view.draw(own, b);
        if (&view == overlay.editing) drawCaret(own, view, *overlay.input, overlay.caretShown);
        own.restore();
    }
    for (const auto& sub : view.subviews()) drawView(canvas, *sub, overlay);
    canvas.restore();

    if (layer.borderWidth > 0) canvas.strokeRoundedRect(local, layer.cornerRadius, layer.borderColor, layer.borderWidth);

    if (group) canvas.endTransparencyGroup();
    canvas.restore();
}

}  // namespace

void drawViews(Canvas& canvas, const std::vector<const View*>& views, CaretBlink caret, double caretUptime) {
    for (const View* view : views) {
        if (!view) continue;
        canvas.save();
        // Each top view is drawn at the origin, whatever its frame in a superview.
        const Rect vb = view->bounds();
        // Cancels the moves drawView() starts with. A view 50 points wide centred at x = 200 is
        // shifted by -175 here, then by 200 and -25 there, which comes to 0.
        canvas.translate(-view->center().x + vb.width() / 2, -view->center().y + vb.height() / 2);
        drawView(canvas, *view, overlayOf(*view, caret, caretUptime));
        // The keyboard's window covers its window's views; a window above it (an alert) covers it.
        if (const auto* window = dynamic_cast<const Window*>(view)) {
            // Drawn under the same shift as the window, hence in the window's coordinates, and
            // with an empty Overlay, as the caret belongs to the window's own views.
            if (const auto* keyboard = window->keyboardWindow()) drawView(canvas, *keyboard, Overlay{});
        }
        canvas.restore();
    }
}

std::shared_ptr<const Image> renderToImage(const View& view, double scale, CaretBlink caret) {
    return renderToImage(std::vector<const View*>{&view}, scale, caret);
}

std::shared_ptr<const Image> renderToImage(const std::vector<const View*>& views, double scale,
                                           CaretBlink caret) {
    // The first view that is not null gives the picture its size; with none there is no picture.
    const auto first = std::find_if(views.begin(), views.end(), [](const View* v) { return v != nullptr; });
    if (first == views.end()) return nullptr;
    if (scale <= 0) scale = Screen::main().scale();
    const Rect b = (*first)->bounds();
    // Rounded to whole pixels and never below 1, so an empty view still gives a valid surface:
    // 100.4 points at scale 2 make 201 pixels, 0 points make 1.
    const int w = std::max(1, int(std::lround(b.width() * scale)));
    const int h = std::max(1, int(std::lround(b.height() * scale)));
    // Starts out fully transparent. Cairo paints straight into this memory without owning it, so
    // the vector must neither move nor be resized until the surface is destroyed below.
    std::vector<uint32_t> pixels(size_t(w) * h, 0);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                                   CAIRO_FORMAT_ARGB32, w, h, w * 4);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    Canvas canvas(cr);
    drawViews(canvas, views, caret, base::Clock::uptime());
    cairo_destroy(cr);
    // Cairo may hold back drawing; the flush makes the pixels complete before they are handed to
    // the image.
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    return Image::fromPixels(w, h, std::move(pixels), scale);
}

bool render(const View& view, const std::string& pngPath, double scale) {
    return render(std::vector<const View*>{&view}, pngPath, scale);
}

bool render(const std::vector<const View*>& views, const std::string& pngPath, double scale) {
    // Leaves the caret at its default, Steady, so the file does not depend on the moment it was
    // written.
    auto image = renderToImage(views, scale);
    auto png = image ? image->pngData() : std::nullopt;
    if (!png) return false;
    return base::files::writeAtomically(pngPath, *png);
}

}  // namespace ui
