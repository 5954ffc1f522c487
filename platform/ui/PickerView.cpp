/*
 * Shows columns of rows, with the selected row of each column in the middle. Row counts come from
 * the data source on first use and are kept in rows_ beside selected_, while titles, widths and
 * row heights are asked from the delegate each time they are needed. Methods that index the two
 * vectors first go through ensureLoaded(), directly or by way of numberOfComponents(). Taps and
 * wheel turns end in selectRowByUser(), the one path that tells the delegate about a selection.
 */
#include "platform/ui/PickerView.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Canvas.h"

namespace ui {

// An empty frame keeps its origin and a positive width but takes kHeight whatever height it had: 0
// by 100 becomes 320 by kHeight.
PickerView::PickerView(Rect frame)
    : View(frame.isEmpty() ? Rect{frame.origin, {frame.size.width > 0 ? frame.size.width : 320, kHeight}}
                           : frame) {
    setBackgroundColor(Color::white());
    spinWith(*this);
}

void PickerView::setDataSource(std::weak_ptr<PickerViewDataSource> dataSource) {
    dataSource_ = std::move(dataSource);
    // Only marks the counts as stale; the new source is asked at the next use.
    loaded_ = false;
}

void PickerView::ensureLoaded() {
    if (loaded_) return;
    // Set before the data source is called, so a source that calls back into the picker does not
    // start a second load.
    loaded_ = true;
    auto ds = dataSource();
    const int n = ds ? std::max(0, ds->numberOfComponentsInPickerView(*this)) : 0;
    rows_.assign(size_t(n), 0);
    // Selections survive a reload as far as the rows allow: row 7 becomes row 4 when only 5 rows
    // are left. New components start at row 0. A component without rows stores 0 too, which
    // selectedRowInComponent() reports as -1.
    selected_.resize(size_t(n), 0);
    for (int c = 0; c < n; ++c) {
        rows_[size_t(c)] = std::max(0, ds->pickerViewNumberOfRowsInComponent(*this, c));
        selected_[size_t(c)] = std::clamp(selected_[size_t(c)], 0, std::max(0, rows_[size_t(c)] - 1));
    }
}

int PickerView::numberOfComponents() {
    ensureLoaded();
    return int(rows_.size());
}

int PickerView::numberOfRowsInComponent(int component) {
    ensureLoaded();
    return component >= 0 && component < int(rows_.size()) ? rows_[size_t(component)] : 0;
}

int PickerView::selectedRowInComponent(int component) {
    ensureLoaded();
    if (component < 0 || component >= int(rows_.size()) || rows_[size_t(component)] == 0) return -1;
    return selected_[size_t(component)];
}

// Selection by code: a row out of range is clamped, the delegate is not told and the last argument
// has no effect.
void PickerView::selectRow(int row, int component, bool) {
    ensureLoaded();
    if (component < 0 || component >= int(rows_.size()) || rows_[size_t(component)] == 0) return;
    selected_[size_t(component)] = std::clamp(row, 0, rows_[size_t(component)] - 1);
}

void PickerView::reloadAllComponents() {
    loaded_ = false;
    ensureLoaded();
}

void PickerView::reloadComponent(int component) {
    ensureLoaded();
    auto ds = dataSource();
    if (!ds || component < 0 || component >= int(rows_.size())) return;
    rows_[size_t(component)] = std::max(0, ds->pickerViewNumberOfRowsInComponent(*this, component));
    selected_[size_t(component)] =
        std::clamp(selected_[size_t(component)], 0, std::max(0, rows_[size_t(component)] - 1));
}

std::string PickerView::titleForRow(int row, int component) {
    auto d = delegate();
    if (!d || row < 0 || row >= numberOfRowsInComponent(component)) return {};
    return d->pickerViewTitleForRowForComponent(*this, row, component).value_or("");
}

void PickerView::selectRowByUser(int row, int component) {
    if (row < 0 || row >= numberOfRowsInComponent(component)) return;
    selected_[size_t(component)] = row;
    // Keeps the picker alive if the delegate lets go of it during the call; this needs a picker
    // owned by a shared pointer. The row is stored first, so the delegate reads the new selection.
    auto keep = shared_from_this();
    if (auto d = delegate()) d->pickerViewDidSelectRowInComponent(*this, row, component);
}

double PickerView::rowHeight(int component) {
    auto d = delegate();
    const auto h = d ? d->pickerViewRowHeightForComponent(*this, component) : std::nullopt;
    // A missing, infinite, NaN, zero or negative height falls back to kRowHeight, so callers can
    // divide by the result.
    return h && std::isfinite(*h) && *h > 0 ? *h : kRowHeight;
}

Rect PickerView::rectForComponent(int component) {
    const int n = numberOfComponents();
    if (component < 0 || component >= n) return {};
    auto d = delegate();
    const Rect b = bounds();
    // Components without a width share what the others leave.
    std::vector<double> widths(static_cast<size_t>(n), -1);
    double fixed = 0;
    int flexible = 0;
    for (int c = 0; c < n; ++c) {
        const auto w = d ? d->pickerViewWidthForComponent(*this, c) : std::nullopt;
        if (w && std::isfinite(*w) && *w > 0) {
            widths[size_t(c)] = *w;
            fixed += *w;
        } else {
            ++flexible;
        }
    }
    // In a width of 320, one component of 100 and two without a width give these (320 - 100) / 2 =
    // 110 each, and the third starts at 210. When all have widths, say 100 and 100, the group is
    // centred and starts 60 in.
    const double share = flexible ? std::max(0.0, b.width() - fixed) / flexible : 0;
    double x = b.minX() + (flexible ? 0 : std::max(0.0, (b.width() - fixed) / 2));
    for (int c = 0; c < component; ++c) x += widths[size_t(c)] >= 0 ? widths[size_t(c)] : share;
    return Rect::make(x, b.minY(), widths[size_t(component)] >= 0 ? widths[size_t(component)] : share,
                      b.height());
}

Rect PickerView::selectionBandRect() const {
    const Rect b = bounds();
    return Rect::make(b.minX(), b.midY() - kRowHeight / 2, b.width(), kRowHeight);
}

int PickerView::wheelAt(Point point) {
    for (int c = 0; c < numberOfComponents(); ++c)
        if (rectForComponent(c).contains(point) && rows_[size_t(c)] > 0) return c;
    return -1;
}

// How many rows lie before and after the selected one: with row 3 of 10 selected, {3, 6}.
std::pair<int, int> PickerView::wheelReach(int component) {
    const int selected = selectedRowInComponent(component);
    if (selected < 0) return {0, 0};
    return {selected, numberOfRowsInComponent(component) - 1 - selected};
}

void PickerView::turnWheelByUser(int component, int rows) {
    const int selected = selectedRowInComponent(component);
    // A turn past either end is dropped by selectRowByUser(), not clamped: from row 8 of 10, a
    // turn by 3 changes nothing.
    if (selected >= 0) selectRowByUser(selected + rows, component);
}

void PickerView::touchesCancelled(const Touches&) {
    touchStart_.reset();
}

void PickerView::touchesBegan(const Touches& touches) {
    if (!touches.empty()) touchStart_ = touches.front().locationInView(this);
}

void PickerView::touchesEnded(const Touches& touches) {
    if (touches.empty() || !touchStart_) return;
    const Point start = *touchStart_;
    touchStart_.reset();
    const Point p = touches.front().locationInView(this);
    // A touch that ends 10 or more from where it began is not a tap and selects nothing here.
    if (std::hypot(p.x - start.x, p.y - start.y) >= 10) return;
    for (int c = 0; c < numberOfComponents(); ++c) {
        if (!rectForComponent(c).contains(p) || rows_[size_t(c)] == 0) continue;
        // Rows are counted from the middle, where the selected one lies: with rows 40 high, a tap
        // 50 below it gives 1.25, rounded to 1, the next row. Past the last row the clamp picks
        // the last.
        const int delta = int(std::lround((p.y - bounds().midY()) / rowHeight(c)));
        const int row = std::clamp(selected_[size_t(c)] + delta, 0, rows_[size_t(c)] - 1);
        if (row != selected_[size_t(c)]) selectRowByUser(row, c);
        return;
    }
}

void PickerView::draw(Canvas& canvas, const Rect& rect) const {
    // Drawing may load the counts and asks the delegate through methods that are not const.
    auto* self = const_cast<PickerView*>(this);
    const Rect band = selectionBandRect();
    if (showsSelectionIndicator) {
        canvas.drawLine({band.minX(), band.minY()}, {band.maxX(), band.minY()}, Color::rgb255(200, 199, 204),
                        0.5);
        canvas.drawLine({band.minX(), band.maxY()}, {band.maxX(), band.maxY()}, Color::rgb255(200, 199, 204),
                        0.5);
    }
    const Font font = Font::systemFont(21);
    canvas.save();
    // The loop below reaches past the visible rows, so titles at the edges must be cut off.
    canvas.clipToRect(bounds());
    for (int c = 0; c < self->numberOfComponents(); ++c) {
        const Rect column = self->rectForComponent(c);
        const double h = self->rowHeight(c);
        const double offset = wheelOffset(c);
        // Rows above and below the band as far as the height holds, and those a turning
        // wheel brings in.
        const int visible = int(bounds().height() / h / 2) + 1 + int(std::ceil(std::abs(offset) / h));
        // With a height of 216 and rows of 36 at rest, d runs from -4 to 4; a wheel offset of 50
        // widens that by 2 each way.
        for (int d = -visible; d <= visible; ++d) {
            const int row = selected_[size_t(c)] + d;
            if (row < 0 || row >= rows_[size_t(c)]) continue;
            const double shift = d * h + offset;
            const Rect r = Rect::make(column.minX(), bounds().midY() - h / 2 + shift, column.width(), h);
            // The last argument marks the row nearest the middle, not always the selected one:
            // with rows 40 high and an offset of 25, the row before the selected one lies at -15
            // and is marked.
            drawTitle(canvas, self->titleForRow(row, c), r, font, std::abs(shift) < h / 2);
        }
    }
    canvas.restore();
}

}  // namespace ui
