/*
 * Places items in lines that run across the scroll direction and stacks those lines, section by
 * section, along it. prepareLayout() does all the arithmetic and stores finished frames; the query
 * methods only read that result, so they are out of date after a change to counts, sizes or bounds
 * until it runs again. One algorithm serves both scroll directions by working in "across" and
 * "along" lengths and turning them into x and y only when a rectangle is made.
 */
#include "platform/ui/CollectionViewFlowLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/CollectionView.h"

namespace ui {

// Rebuilds everything from scratch. The old result is dropped before the collection view is
// checked, so without one the layout is empty rather than stale.
void CollectionViewFlowLayout::prepareLayout() {
    sections_.clear();
    contentSize_ = {};
    auto cv = collectionView();
    if (!cv) return;
    // Null when there is no delegate or it is not a flow delegate. Each metric below falls back on
    // its own to the layout's property, so a delegate may answer some questions and return nullopt
    // for the rest.
    auto flow = std::dynamic_pointer_cast<CollectionViewDelegateFlowLayout>(cv->collectionDelegate());
    const bool vertical = scrollDirection == CollectionViewScrollDirection::Vertical;
    const Size bounds = cv->bounds().size;
    // Lines run across; content grows along. Vertical: across = x, along = y.
    const double across = vertical ? bounds.width : bounds.height;
    auto acrossOf = [&](Size s) { return vertical ? s.width : s.height; };
    auto alongOf = [&](Size s) { return vertical ? s.height : s.width; };
    // Takes the across position first. With a = 10 and b = 200, vertical scrolling gives x = 10, y
    // = 200 and horizontal scrolling gives x = 200, y = 10.
    auto rectAt = [&](double a, double b, double acrossLen, double alongLen) {
        return vertical ? Rect::make(a, b, acrossLen, alongLen) : Rect::make(b, a, alongLen, acrossLen);
    };

    double along = 0;
    const int sectionCount = cv->numberOfSections();
    // Sized once before the loop, since sec is a reference into this vector and growing it later
    // would invalidate that.
    sections_.resize(size_t(sectionCount));
    for (int s = 0; s < sectionCount; ++s) {
        Section& sec = sections_[size_t(s)];
        const EdgeInsets inset =
            (flow ? flow->collectionViewLayoutInsetForSectionAtIndex(*cv, *this, s) : std::nullopt)
                .value_or(sectionInset);
        const double lineSpacing =
            saneLength((flow ? flow->collectionViewLayoutMinimumLineSpacingForSectionAtIndex(*cv, *this, s)
                             : std::nullopt)
                           .value_or(minimumLineSpacing));
        const double itemSpacing = saneLength(
            (flow ? flow->collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(*cv, *this, s)
                  : std::nullopt)
                .value_or(minimumInteritemSpacing));
        const Size header =
            (flow ? flow->collectionViewLayoutReferenceSizeForHeaderInSection(*cv, *this, s) : std::nullopt)
                .value_or(headerReferenceSize);
        const Size footer =
            (flow ? flow->collectionViewLayoutReferenceSizeForFooterInSection(*cv, *this, s) : std::nullopt)
                .value_or(footerReferenceSize);
        // A header without length along the scroll direction leaves sec.header empty, so no view
        // is requested for it. Its across length is ignored: the header spans the full width,
        // outside the section insets.
        if (saneLength(alongOf(header)) > 0) {
            sec.header =
                CollectionViewLayoutAttributes{{s, 0},
                                               CollectionElementCategory::SupplementaryView,
                                               kCollectionElementKindSectionHeader,
                                               rectAt(0, along, across, saneLength(alongOf(header)))};
            along += saneLength(alongOf(header));
        }
        const double leading = vertical ? inset.left : inset.top;
        const double trailing = vertical ? inset.right : inset.bottom;
        // The leading inset is added after the header and even when the section has no items, so
        // an empty section still takes up its insets.
        along += vertical ? inset.top : inset.left;
        const double room = std::max(0.0, across - leading - trailing);

        const int count = cv->numberOfItemsInSection(s);
        // Every item's size is asked for here, not just the visible ones, so a delegate's size
        // method should be cheap.
        std::vector<Size> sizes(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            Size size =
                (flow ? flow->collectionViewLayoutSizeForItemAtIndexPath(*cv, *this, {s, i}) : std::nullopt)
                    .value_or(itemSize);
            sizes[size_t(i)] = {saneLength(size.width), saneLength(size.height)};
        }
        sec.items.reserve(size_t(count));
        int first = 0;
        bool firstLine = true;
        while (first < count) {
            // Take items while they fit (a line always takes at least one).
            int last = first;
            // used holds the item lengths plus the minimum gaps between them, without a gap after
            // the last item. The 1e-9 keeps rounding from pushing out an item that fits exactly,
            // such as the third of three items each a third of the room wide.
            double used = acrossOf(sizes[size_t(first)]);
            while (last + 1 < count &&
                   used + itemSpacing + acrossOf(sizes[size_t(last + 1)]) <= room + 1e-9) {
                ++last;
                used += itemSpacing + acrossOf(sizes[size_t(last)]);
            }
            const int n = last - first + 1;
            const bool lastLine = last + 1 >= count;
            double depth = 0;
            for (int i = first; i <= last; ++i) depth = std::max(depth, alongOf(sizes[size_t(i)]));
            double gap = itemSpacing;
            // Spreads the leftover room over the gaps so that a full line ends at the trailing
            // inset. With room 110, items of 30 and spacing 5, three items use 100, so the gap
            // becomes 5 + 10 / 2 = 10 and they start at 0, 40 and 80. The section's last line
            // keeps the minimum gap (0, 35, 70), and a line of one item is skipped to avoid
            // dividing by zero.
            if (n > 1 && !lastLine) gap = itemSpacing + (room - used) / (n - 1);
            if (!firstLine) along += lineSpacing;
            double a = leading;
            for (int i = first; i <= last; ++i) {
                const Size sz = sizes[size_t(i)];
                const double offset = (depth - alongOf(sz)) / 2;
                sec.items.push_back({{s, i},
                                     CollectionElementCategory::Cell,
                                     {},
                                     rectAt(a, along + offset, acrossOf(sz), alongOf(sz))});
                a += acrossOf(sz) + gap;
            }
            along += depth;
            // Line spacing goes only between lines of one section, so three lines get two
            // spacings.
            firstLine = false;
            first = last + 1;
        }
        along += vertical ? inset.bottom : inset.right;
        if (saneLength(alongOf(footer)) > 0) {
            sec.footer =
                CollectionViewLayoutAttributes{{s, 0},
                                               CollectionElementCategory::SupplementaryView,
                                               kCollectionElementKindSectionFooter,
                                               rectAt(0, along, across, saneLength(alongOf(footer)))};
            along += saneLength(alongOf(footer));
        }
    }
    // Swapped back to width and height. The across length is the collection's own, so content does
    // not grow sideways even when an oversized item sticks out of its line.
    contentSize_ = vertical ? Size{across, along} : Size{along, across};
}

// Tests every stored frame, so the cost grows with the total number of items and not with the size
// of rect. Within a section the header comes first, then items in row order, then the footer.
std::vector<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForElementsInRect(
    const Rect& rect) const {
    std::vector<CollectionViewLayoutAttributes> out;
    for (auto& sec : sections_) {
        if (sec.header && sec.header->frame.intersects(rect)) out.push_back(*sec.header);
        for (auto& item : sec.items)
            if (item.frame.intersects(rect)) out.push_back(item);
        if (sec.footer && sec.footer->frame.intersects(rect)) out.push_back(*sec.footer);
    }
    return out;
}

std::optional<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(
    const IndexPath& p) const {
    // Paths can outlive the items they named, so an out-of-range section or row gives nullopt
    // instead of an invalid access.
    if (p.section < 0 || p.section >= int(sections_.size())) return std::nullopt;
    const auto& items = sections_[size_t(p.section)].items;
    if (p.row < 0 || p.row >= int(items.size())) return std::nullopt;
    return items[size_t(p.row)];
}

std::optional<CollectionViewLayoutAttributes>
CollectionViewFlowLayout::layoutAttributesForSupplementaryViewOfKind(const std::string& kind,
                                                                     const IndexPath& p) const {
    // Only the section is checked. The row is ignored, so {2, 7} finds the same header as {2, 0}.
    if (p.section < 0 || p.section >= int(sections_.size())) return std::nullopt;
    const auto& sec = sections_[size_t(p.section)];
    if (kind == kCollectionElementKindSectionHeader) return sec.header;
    if (kind == kCollectionElementKindSectionFooter) return sec.footer;
    return std::nullopt;
}

}  // namespace ui
