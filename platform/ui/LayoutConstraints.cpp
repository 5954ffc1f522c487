/*
 * Computes frames for the subviews of a container from constraints between their edges, centres
 * and sizes. Constraints come in one by one or from a visual format string, which FormatReader
 * turns into a Chain and addFormat() into single constraints. solve() keeps those whose views are
 * alive and directly in the container, then runs an AxisSolver for the horizontal axis and another
 * for the vertical one, in that order, since heights are measured at the widths found. layout()
 * applies the frames; fittingHeight() only takes the resulting height.
 */
#include "platform/ui/LayoutConstraints.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>

namespace ui {

namespace {

// What a bare "-" in a format stands for: the first between two views, the second beside an edge
// of the container.
constexpr double kStandardGap = 8;
constexpr double kStandardEdgeGap = 20;

// Whatever is not listed counts as vertical, so a new horizontal attribute has to be added here or
// its constraints end up on the wrong axis.
LayoutAxis axisOf(LayoutAttribute attribute) {
    switch (attribute) {
        case LayoutAttribute::Left:
        case LayoutAttribute::Right:
        case LayoutAttribute::CenterX:
        case LayoutAttribute::Width:
            return LayoutAxis::Horizontal;
        default:
            return LayoutAxis::Vertical;
    }
}

// The relation as seen from the other side: a >= b says the same as b <= a, and equality stays as
// it is.
LayoutRelation flipped(LayoutRelation relation) {
    switch (relation) {
        case LayoutRelation::LessOrEqual:
            return LayoutRelation::GreaterOrEqual;
        case LayoutRelation::GreaterOrEqual:
            return LayoutRelation::LessOrEqual;
        default:
            return relation;
    }
}

// --- The visual format reader.

// One "==value" / "<=name" / ">=other" of a size or a gap.
struct Predicate {
    LayoutRelation relation = LayoutRelation::Equal;
    double constant = 0;
    std::shared_ptr<View> view;  // a size equal to (at most, at least) another view's
};

struct Gap {
    std::vector<Predicate> predicates;  // one Equal 0 when nothing stands between
};

struct ChainView {
    std::shared_ptr<View> view;
    std::vector<Predicate> size;
};

struct Chain {
    LayoutAxis axis = LayoutAxis::Horizontal;
    bool leadingEdge = false, trailingEdge = false;
    // Each is set exactly when its edge flag is; addFormat() dereferences them on the strength of
    // the flag alone.
    std::optional<Gap> leadingGap, trailingGap;
    std::vector<ChainView> views;
    std::vector<Gap> gaps;  // gaps[i] stands between views[i] and views[i + 1]
};

// A recursive descent reader over one position, pos_, which only moves forward: each read function
// starts where the last one stopped. Errors are thrown as Failure from any depth and caught in
// read(), so no half-read chain gets out. The format, views and metrics are referred to, not
// copied, and must outlive the reader.
class FormatReader {
  public:
    FormatReader(std::string_view format, const LayoutViews& views, const LayoutMetrics& metrics)
        : text_(format), views_(views), metrics_(metrics) {}

    // The chain, or the reason it could not be read.
    std::optional<Chain> read(std::string& error) {
        Chain chain;
        try {
            skipSpace();
            // Without a prefix the axis stays horizontal.
            if (lookingAt("H:")) {
                pos_ += 2;
            } else if (lookingAt("V:")) {
                chain.axis = LayoutAxis::Vertical;
                pos_ += 2;
            }
            skipSpace();
            if (peek() == '|') {
                ++pos_;
                chain.leadingEdge = true;
                chain.leadingGap = readGap(true);
            }
            // At least one view is required, so addFormat() can take the last of chain.views
            // without a check.
            chain.views.push_back(readView());
            while (true) {
                skipSpace();
                if (atEnd()) break;
                if (peek() == '|') {
                    ++pos_;
                    chain.trailingEdge = true;
                    // An edge directly after a view, as in "[a]|", is a gap of exactly 0.
                    chain.trailingGap = Gap{{Predicate{}}};
                    break;
                }
                // What follows the gap decides whose it is: before "|" it becomes the trailing
                // gap, otherwise it stands between two views. "[a][b]" also passes here and gives
                // an Equal 0 gap.
                Gap gap = readGap(false);
                skipSpace();
                if (peek() == '|') {
                    ++pos_;
                    chain.trailingEdge = true;
                    chain.trailingGap = std::move(gap);
                    break;
                }
                // Pushed together with the next view, which keeps gaps one shorter than views.
                chain.gaps.push_back(std::move(gap));
                chain.views.push_back(readView());
            }
            skipSpace();
            if (!atEnd()) fail("nothing may follow the closing \"|\"");
        } catch (const Failure& failure) {
            error = failure.message;
            return std::nullopt;
        }
        return chain;
    }

  private:
    struct Failure {
        std::string message;
    };

    [[noreturn]] void fail(const std::string& what) const {
        throw Failure{what + " (at offset " + std::to_string(pos_) + " of \"" + std::string(text_) + "\")"};
    }
    bool atEnd() const { return pos_ >= text_.size(); }
    // The '\0' past the end matches none of the characters looked for, so callers can compare
    // without testing for the end first.
    char peek() const { return atEnd() ? '\0' : text_[pos_]; }
    bool lookingAt(std::string_view what) const { return text_.substr(pos_, what.size()) == what; }
    void skipSpace() {
        while (!atEnd() && std::isspace(static_cast<unsigned char>(peek()))) ++pos_;
    }
    void expect(char c, const char* what) {
        skipSpace();
        if (peek() != c) fail(std::string("expected ") + what);
        ++pos_;
    }
    // The cast matters: std::isalpha and its kin are undefined for a negative char, which a byte
    // of non-ASCII text can be.
    static bool nameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
    static bool namePart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

    std::string readName() {
        skipSpace();
        if (!nameStart(peek())) fail("expected a name");
        const size_t start = pos_;
        while (!atEnd() && namePart(peek())) ++pos_;
        return std::string(text_.substr(start, pos_ - start));
    }

    // A sign counts only with a digit or a point behind it. A lone "." passes here and is refused
    // in readNumber().
    bool atNumber() const {
        const char c = peek();
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.') return true;
        if ((c == '-' || c == '+') && pos_ + 1 < text_.size())
            return std::isdigit(static_cast<unsigned char>(text_[pos_ + 1])) || text_[pos_ + 1] == '.';
        return false;
    }

    // Takes an optional sign, then digits and points, so in "-8-" it stops before the closing
    // dash. strtod must use up the whole token: for "1.2.3" it stops after "1.2" and the read
    // fails. Exponents are not taken; "1e5" yields 1 and leaves "e5" to the caller.
    double readNumber() {
        const size_t start = pos_;
        if (peek() == '-' || peek() == '+') ++pos_;
        while (!atEnd() && (std::isdigit(static_cast<unsigned char>(peek())) || peek() == '.')) ++pos_;
        const std::string token(text_.substr(start, pos_ - start));
        char* end = nullptr;
        const double value = std::strtod(token.c_str(), &end);
        if (token.empty() || end != token.c_str() + token.size()) fail("\"" + token + "\" is no number");
        if (!std::isfinite(value)) fail("\"" + token + "\" is no finite number");
        return value;
    }

    // A number or a metric; with allowView, also a view's name.
    Predicate readObject(bool allowView) {
        skipSpace();
        Predicate predicate;
        if (atNumber()) {
            predicate.constant = readNumber();
            return predicate;
        }
        const std::string name = readName();
        // Metrics are looked up before views, so a name found in both means the metric.
        if (auto metric = metrics_.find(name); metric != metrics_.end()) {
            if (!std::isfinite(metric->second)) fail("the metric \"" + name + "\" is no finite number");
            predicate.constant = metric->second;
            return predicate;
        }
        if (allowView)
            if (auto view = views_.find(name); view != views_.end()) {
                if (!view->second) fail("the view \"" + name + "\" is null");
                predicate.view = view->second;
                return predicate;
            }
        fail("\"" + name + "\" is neither a metric" + std::string(allowView ? " nor a view" : ""));
    }

    Predicate readPredicate(bool allowView) {
        skipSpace();
        // With no sign written the relation is Equal: "[a(100)]" fixes the size at 100.
        LayoutRelation relation = LayoutRelation::Equal;
        if (lookingAt("==")) {
            pos_ += 2;
        } else if (lookingAt("<=")) {
            relation = LayoutRelation::LessOrEqual;
            pos_ += 2;
        } else if (lookingAt(">=")) {
            relation = LayoutRelation::GreaterOrEqual;
            pos_ += 2;
        }
        Predicate predicate = readObject(allowView);
        // Set after the read, as readObject() returns a new Predicate with the default relation.
        predicate.relation = relation;
        skipSpace();
        if (peek() == '@') {
            // The priority is read; the solver does not weigh it.
            ++pos_;
            skipSpace();
            if (atNumber())
                readNumber();
            else
                readObject(false);
        }
        return predicate;
    }

    // One or more predicates parted by commas: "(>=50,<=100)" gives two, each of which becomes a
    // constraint of its own. An empty "()" fails in readObject().
    std::vector<Predicate> readPredicateList(bool allowView) {
        expect('(', "\"(\"");
        std::vector<Predicate> predicates{readPredicate(allowView)};
        for (skipSpace(); peek() == ','; skipSpace()) {
            ++pos_;
            predicates.push_back(readPredicate(allowView));
        }
        expect(')', "\")\" closing the predicates");
        return predicates;
    }

    // What stands between two items: nothing (0), "-" (the standard gap) or "-value-".
    Gap readGap(bool afterEdge) {
        skipSpace();
        // No dash means the items touch; nothing but space has been consumed, so the caller goes
        // on at the same item.
        if (peek() != '-') return Gap{{Predicate{}}};
        ++pos_;
        skipSpace();
        if (peek() == '[' || peek() == '|') {
            Predicate standard;
            // "|-[a]" and "[a]-|" get the edge gap, 20, while "[a]-[b]" gets 8. afterEdge tells
            // the first form, the character ahead the second.
            standard.constant = afterEdge || peek() == '|' ? kStandardEdgeGap : kStandardGap;
            return Gap{{standard}};
        }
        Gap gap;
        // Relations such as ">=" are read only inside parentheses; a bare value, as in "-12-", is
        // an exact gap and may be a metric but not a view.
        if (peek() == '(')
            gap.predicates = readPredicateList(false);
        else
            gap.predicates = {readObject(false)};
        expect('-', "\"-\" closing the gap");
        return gap;
    }

    ChainView readView() {
        expect('[', "\"[\" opening a view");
        const std::string name = readName();
        auto found = views_.find(name);
        if (found == views_.end()) fail("the view \"" + name + "\" is not among the views given");
        if (!found->second) fail("the view \"" + name + "\" is null");
        ChainView view{found->second, {}};
        skipSpace();
        // A size may name another view, so "[b(a)]" ties b's length to a's.
        if (peek() == '(') view.size = readPredicateList(true);
        expect(']', "\"]\" closing the view");
        return view;
    }

    std::string_view text_;
    const LayoutViews& views_;
    const LayoutMetrics& metrics_;
    size_t pos_ = 0;
};

// --- The solver's state on one axis.

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// One view's extent along one axis. The optional values are empty until something fixes them, and
// settle() completes the rest; low and high bound the size and have to be set before solving.
struct Item {
    const View* view = nullptr;  // nullptr: the container
    std::optional<double> start, size, end, center;
    double low = 0, high = kInfinity;
    bool flexible = false;

    // Negative sizes become 0. When the bounds contradict each other the lower one wins, which
    // also keeps std::clamp's range valid: with low 50 and high 30, every value gives 50.
    double clamped(double value) const { return std::clamp(std::max(0.0, value), low, std::max(low, high)); }

    // Derives what the known values fix; true when something changed.
    bool settle() {
        // Two of the four values are enough to find the others: first the size from two positions,
        // then the start, then end and centre from start and size. A start of 10 and a centre of
        // 60 give size 100 and end 110. A single known value leads to nothing yet.
        bool changed = false;
        auto set = [&](std::optional<double>& slot, double value) {
            if (!slot) {
                slot = value;
                changed = true;
            }
        };
        // An equality can have stored a size without regard to the bounds: 200 with a high of 150
        // becomes 150 here, before positions are derived from it.
        if (size && *size != clamped(*size)) size = clamped(*size);
        if (!size) {
            if (start && end)
                set(size, clamped(*end - *start));
            else if (center && start)
                set(size, clamped(2 * (*center - *start)));
            else if (center && end)
                set(size, clamped(2 * (*end - *center)));
        }
        if (size) {
            if (!start) {
                if (end)
                    set(start, *end - *size);
                else if (center)
                    set(start, *center - *size / 2);
            }
            if (start) {
                // A size clamped against both edges keeps the leading one.
                if (end && *end != *start + *size) end = *start + *size;
                set(end, *start + *size);
                set(center, *start + *size / 2);
            }
        }
        return changed;
    }

    // An item lives on one axis only, so Left and Top share a slot, as do the other pairs.
    std::optional<double>& slot(LayoutAttribute attribute) {
        switch (attribute) {
            case LayoutAttribute::Left:
            case LayoutAttribute::Top:
                return start;
            case LayoutAttribute::Right:
            case LayoutAttribute::Bottom:
                return end;
            case LayoutAttribute::CenterX:
            case LayoutAttribute::CenterY:
                return center;
            default:
                return size;
        }
    }
};

// Reads as item.attribute = multiplier * other.otherAttribute + constant, or just the constant
// without other. Both indexes point into the solver's items, 0 being the container. Whether it is
// an equality or an inequality follows from the list that holds it.
struct Relation {
    size_t item = 0;
    LayoutAttribute attribute = LayoutAttribute::Left;
    std::optional<size_t> other;  // nullopt: a constant
    LayoutAttribute otherAttribute = LayoutAttribute::Left;
    double multiplier = 1, constant = 0;
};

// Solves by carrying known values along the relations, not by optimising. A slot that is filled is
// not overwritten by a later relation, so where constraints conflict the one carried first stands.
// Items and relations are added first, then solve() is called once, since its cursors do not go
// back.
class AxisSolver {
  public:
    // touching_ is sized from items_, which must stay declared before it: members are initialised
    // in the order of declaration.
    explicit AxisSolver(std::vector<Item> items) : items_(std::move(items)), touching_(items_.size()) {}

    void addEquality(const Relation& relation) {
        // The size before the push is the index the new equality will have.
        touching_[relation.item].push_back(equalities_.size());
        if (relation.other) touching_[*relation.other].push_back(equalities_.size());
        equalities_.push_back(relation);
    }
    void addInequality(const Relation& relation) { inequalities_.push_back(relation); }
    Item& item(size_t index) { return items_[index]; }

    void solve(const std::function<double(size_t)>& measure) {
        // Gives the container its end and centre when its length is known, before any relation
        // looks at them.
        for (auto& item : items_) item.settle();
        std::vector<size_t> all(equalities_.size());
        for (size_t index = 0; index < all.size(); ++index) all[index] = index;
        propagate(all);
        // Each step places one more thing, then lets the equalities carry it on.
        while (true) {
            // The order is the policy: views of fixed nature are measured first, then inequalities
            // are used, then flexible views are measured, and last a view without a position keeps
            // its present one. In "|[a][b]|" 300 wide, with b flexible and a measuring 100, a ends
            // at 100 and b is stretched from there to 300 without being measured.
            std::optional<size_t> placed = measureFirst(false, measure);
            if (!placed) placed = useInequality();
            if (!placed) placed = measureFirst(true, measure);
            if (!placed) placed = keepFrame();
            if (!placed) break;
            // Only equalities that name the item just placed can have become usable.
            propagate(touching_[*placed]);
        }
    }

    void setFramePositions(std::function<double(size_t)> framePosition) { framePosition_ = std::move(framePosition); }

  private:
    static bool assign(Item& item, LayoutAttribute attribute, double value) {
        auto& slot = item.slot(attribute);
        // A known slot or a value that is not finite is refused. Each success fills an empty slot,
        // so propagation comes to an end.
        if (slot || !std::isfinite(value)) return false;
        slot = value;
        item.settle();
        return true;
    }

    // Carries one relation across when one side is known; the item it placed, if any.
    std::optional<size_t> carry(const Relation& relation) {
        Item& item = items_[relation.item];
        const auto& value = item.slot(relation.attribute);
        if (!relation.other) {
            if (!value && assign(item, relation.attribute, relation.constant)) return relation.item;
            return std::nullopt;
        }
        Item& other = items_[*relation.other];
        const auto& otherValue = other.slot(relation.otherAttribute);
        // From other to item. With both sides known already, neither branch does anything and the
        // relation is not checked.
        if (!value && otherValue &&
            assign(item, relation.attribute, relation.multiplier * *otherValue + relation.constant))
            return relation.item;
        // The same relation solved for the other side: with b = 2 * a + 10 and b known as 110, a
        // becomes 50. A multiplier of 0 has no inverse, so it works only in the forward direction.
        if (value && !otherValue && relation.multiplier != 0 &&
            assign(other, relation.otherAttribute, (*value - relation.constant) / relation.multiplier))
            return *relation.other;
        return std::nullopt;
    }

    // Carries the equalities from the given ones on, through every item they place.
    void propagate(const std::vector<size_t>& start) {
        // Work is taken from the back, so the reversed copy makes the first equality the first one
        // carried.
        std::vector<size_t> pending(start.rbegin(), start.rend());
        std::vector<bool> queued(equalities_.size(), false);
        for (const size_t index : pending) queued[index] = true;
        while (!pending.empty()) {
            const size_t index = pending.back();
            pending.pop_back();
            // Cleared when taken off, so that an equality that could not be carried yet can be
            // queued again once another of its items is placed.
            queued[index] = false;
            if (auto placed = carry(equalities_[index]))
                for (const size_t next : touching_[*placed])
                    if (!queued[next]) {
                        queued[next] = true;
                        pending.push_back(next);
                    }
        }
    }

    // flexible is also the index of the cursor, so the two kinds of view advance separately. The
    // cursor stays on the item just measured; the next call skips it because its size is known.
    // Starting at 1 leaves out the container, which is not measured.
    std::optional<size_t> measureFirst(bool flexible, const std::function<double(size_t)>& measure) {
        for (; nextToMeasure_[flexible] < items_.size(); ++nextToMeasure_[flexible]) {
            const size_t index = nextToMeasure_[flexible];
            Item& item = items_[index];
            if (item.size || item.flexible != flexible) continue;
            item.size = item.clamped(measure(index));
            item.settle();
            return index;
        }
        return std::nullopt;
    }

    std::optional<size_t> useInequality() {
        // An inequality is used as if it were an equality, placing the view right at its limit: an
        // end at most the container's end - 20 becomes 280 in a container of 300. One is taken at
        // a time, so its consequences are carried on before the next is tried.
        for (const auto& relation : inequalities_)
            if (auto placed = carry(relation)) return placed;
        return std::nullopt;
    }

    std::optional<size_t> keepFrame() {
        for (; nextToKeep_ < items_.size(); ++nextToKeep_) {
            Item& item = items_[nextToKeep_];
            if (item.start || item.end || item.center) continue;
            // Reached when no relation or centre has given a position. The size is known by now,
            // both kinds having been measured, so settle() completes the item.
            item.start = framePosition_ ? framePosition_(nextToKeep_) : 0;
            item.settle();
            return nextToKeep_;
        }
        return std::nullopt;
    }

    std::vector<Item> items_;
    std::vector<std::vector<size_t>> touching_;  // the equalities naming each item
    std::vector<Relation> equalities_, inequalities_;
    std::function<double(size_t)> framePosition_;
    // Items before these are placed for good: a known value never goes unknown again.
    size_t nextToMeasure_[2] = {1, 1};
    size_t nextToKeep_ = 1;
};

}  // namespace

LayoutConstraints::Id LayoutConstraints::insert(Constraint constraint) {
    // clear() does not reset next_, so an id handed out earlier does not come to name a newer
    // constraint.
    const Id id = next_++;
    constraints_.emplace(id, std::move(constraint));
    return id;
}

LayoutConstraints::FormatResult LayoutConstraints::addFormat(std::string_view format, const LayoutViews& views,
                                                            const LayoutMetrics& metrics) {
    FormatResult result;
    FormatReader reader(format, views, metrics);
    const auto chain = reader.read(result.error);
    // The whole format is read before the first constraint is added: on an error nothing has been
    // stored, and the result carries the message and no ids.
    if (!chain) {
        std::fprintf(stderr, "LayoutConstraints: unable to read the visual format: %s\n", result.error.c_str());
        return result;
    }
    const bool horizontal = chain->axis == LayoutAxis::Horizontal;
    const auto leading = horizontal ? LayoutAttribute::Left : LayoutAttribute::Top;
    const auto trailing = horizontal ? LayoutAttribute::Right : LayoutAttribute::Bottom;
    const auto length = horizontal ? LayoutAttribute::Width : LayoutAttribute::Height;

    for (size_t index = 0; index < chain->views.size(); ++index) {
        const auto& view = chain->views[index];
        for (const auto& predicate : view.size) {
            if (predicate.view)
                result.ids.push_back(add(view.view, length, predicate.relation, predicate.view, length));
            else
                result.ids.push_back(size(view.view, length, predicate.relation, predicate.constant));
        }
        // The null view stands for the container: "|-[a]" becomes a.left = container.left + 20.
        if (index == 0 && chain->leadingEdge)
            for (const auto& gap : chain->leadingGap->predicates)
                result.ids.push_back(add(view.view, leading, gap.relation, nullptr, leading, gap.constant));
        // Each view is tied back to the one before it: "[a]-8-[b]" becomes b.left = a.right + 8.
        if (index > 0)
            for (const auto& gap : chain->gaps[index - 1].predicates)
                result.ids.push_back(
                    add(view.view, leading, gap.relation, chain->views[index - 1].view, trailing, gap.constant));
    }
    // The format names the view before the edge, so the relation is turned round and the gap
    // negated: "[a]-(>=20)-|" becomes a.right <= container.right - 20.
    if (chain->trailingEdge)
        for (const auto& gap : chain->trailingGap->predicates)
            // container.trailing (relation) view.trailing + gap
            result.ids.push_back(add(chain->views.back().view, trailing, flipped(gap.relation), nullptr, trailing,
                                     -gap.constant));
    return result;
}

LayoutConstraints::Id LayoutConstraints::add(const std::shared_ptr<View>& item, LayoutAttribute attribute,
                                             LayoutRelation relation, const std::shared_ptr<View>& other,
                                             LayoutAttribute otherAttribute, double constant, double multiplier) {
    Constraint constraint;
    constraint.item = item;
    constraint.attribute = attribute;
    constraint.relation = relation;
    // solve() goes by target and not by an empty other, so a constraint to a view that has since
    // gone is not mistaken for one to the container.
    constraint.target = other ? Target::View : Target::Container;
    constraint.other = other;
    constraint.otherAttribute = otherAttribute;
    constraint.multiplier = multiplier;
    constraint.constant = constant;
    return insert(std::move(constraint));
}

LayoutConstraints::Id LayoutConstraints::size(const std::shared_ptr<View>& item, LayoutAttribute attribute,
                                              LayoutRelation relation, double constant) {
    Constraint constraint;
    constraint.item = item;
    constraint.attribute = attribute;
    constraint.relation = relation;
    constraint.constant = constant;
    return insert(std::move(constraint));
}

void LayoutConstraints::setFlexible(const std::shared_ptr<View>& view, LayoutAxis axis) {
    // Entries of views that have gone are swept out on each addition, so they do not pile up. A
    // view flexible on both axes has two entries.
    std::erase_if(flexible_, [](const Flexible& entry) { return entry.view.expired(); });
    flexible_.push_back(Flexible{view, axis});
}

// An id that is no longer present is ignored, here and in the overload for several ids.
void LayoutConstraints::remove(Id id) { constraints_.erase(id); }

void LayoutConstraints::remove(const std::vector<Id>& ids) {
    for (const Id id : ids) constraints_.erase(id);
}

void LayoutConstraints::removeAll(const View& view) {
    // Constraints of views that have gone leave as well.
    auto names = [&](const std::weak_ptr<View>& weak) {
        // A pointer that has expired counts as a match, which is what sweeps out the constraints
        // of views that have gone.
        auto named = weak.lock();
        return !named || named.get() == &view;
    };
    std::erase_if(constraints_, [&](const auto& entry) {
        // other is looked at only for a view target: a constraint to the container has none, would
        // count as expired and would be removed for whichever view was passed.
        return names(entry.second.item) || (entry.second.target == Target::View && names(entry.second.other));
    });
    std::erase_if(flexible_, [&](const Flexible& entry) { return names(entry.view); });
}

void LayoutConstraints::clear() {
    constraints_.clear();
    flexible_.clear();
}

LayoutConstraints::Solution LayoutConstraints::solve(const View* container, double width,
                                                     std::optional<double> height) const {
    Solution solution;
    solution.size = {width, height.value_or(0)};
    // Without a container given, the superview of the first constrained view that has one is
    // taken. If there is none, the answer is the given size and no frames.
    if (!container)
        for (const auto& [id, constraint] : constraints_)
            if (auto item = constraint.item.lock(); item && item->superviewPtr()) {
                container = item->superviewPtr();
                break;
            }
    if (!container) return solution;

    // The views taking part, in the order they were first constrained; 0 is the container.
    std::vector<std::shared_ptr<View>> views{nullptr};
    std::map<const View*, size_t> indexOf;
    auto take = [&](const std::weak_ptr<View>& weak) -> std::optional<size_t> {
        auto view = weak.lock();
        // Only direct subviews take part; a constraint on a deeper view or one in another
        // container is passed over.
        if (!view || view->superviewPtr() != container) return std::nullopt;
        // emplace leaves an existing entry alone, so a view named by several constraints keeps its
        // first index.
        auto [found, added] = indexOf.emplace(view.get(), views.size());
        if (added) views.push_back(view);
        return found->second;
    };
    struct Resolved {
        const Constraint* constraint;
        size_t item;
        std::optional<size_t> other;
    };
    std::vector<Resolved> resolved;
    for (const auto& [id, constraint] : constraints_) {
        // A constant that is no finite number ties nothing.
        if (!std::isfinite(constraint.constant) || !std::isfinite(constraint.multiplier)) continue;
        const auto item = take(constraint.item);
        if (!item) continue;
        std::optional<size_t> other;
        if (constraint.target == Target::Container) other = 0;
        if (constraint.target == Target::View) {
            other = take(constraint.other);
            // The constraint is dropped, but its item has already been taken and still gets a
            // frame, from its other constraints, its measured size or its present position.
            if (!other) continue;
        }
        resolved.push_back({&constraint, *item, other});
    }

    auto solveAxis = [&](LayoutAxis axis, std::optional<double> length, const std::function<double(size_t)>& measure) {
        std::vector<Item> items(views.size());
        items[0].start = 0;
        // Without a length the container's size stays open, and an equality can fix it from
        // inside: a last view ending at 180 with 20 below it gives a height of 200.
        if (length) items[0].size = std::max(0.0, *length);
        for (size_t index = 1; index < views.size(); ++index) {
            items[index].view = views[index].get();
            for (const auto& entry : flexible_)
                if (entry.axis == axis && entry.view.lock() == views[index]) items[index].flexible = true;
        }
        for (const auto& entry : resolved) {
            const Constraint& constraint = *entry.constraint;
            if (axisOf(constraint.attribute) != axis) continue;
            // A constraint across the axes, such as a width tied to a height, passes this test on
            // neither axis and has no effect.
            if (constraint.target != Target::None && axisOf(constraint.otherAttribute) != axis) continue;
            const bool isSize =
                constraint.attribute == LayoutAttribute::Width || constraint.attribute == LayoutAttribute::Height;
            // Collected before the solver takes the items, because every size it sets is clamped
            // to them. Several bounds combine to the tightest: at least 50 and at least 80 give a
            // low of 80.
            if (constraint.target == Target::None && isSize && constraint.relation != LayoutRelation::Equal) {
                // A bound on the view's own size.
                Item& item = items[entry.item];
                if (constraint.relation == LayoutRelation::LessOrEqual)
                    item.high = std::min(item.high, constraint.constant);
                else
                    item.low = std::max(item.low, constraint.constant);
            }
        }
        AxisSolver solver(std::move(items));
        for (const auto& entry : resolved) {
            const Constraint& constraint = *entry.constraint;
            if (axisOf(constraint.attribute) != axis) continue;
            if (constraint.target != Target::None && axisOf(constraint.otherAttribute) != axis) continue;
            Relation relation{entry.item, constraint.attribute, entry.other, constraint.otherAttribute,
                              constraint.multiplier, constraint.constant};
            // Bounds of a size against a constant are already in low and high, so only
            // inequalities with a target go to the solver.
            if (constraint.relation == LayoutRelation::Equal)
                solver.addEquality(relation);
            else if (constraint.target != Target::None)
                solver.addInequality(relation);
        }
        solver.setFramePositions([&](size_t index) {
            // The start the view has now, used by keepFrame() for views that nothing positions.
            const Rect frame = views[index]->frame();
            return axis == LayoutAxis::Horizontal ? frame.x() : frame.y();
        });
        solver.solve(measure);
        std::vector<Item> out;
        out.reserve(views.size());
        for (size_t index = 0; index < views.size(); ++index) out.push_back(solver.item(index));
        return out;
    };

    const auto horizontal = solveAxis(LayoutAxis::Horizontal, width, [&](size_t index) {
        const View& view = *views[index];
        // A negative intrinsic width is taken as having none; the view is then asked for its size
        // with width 0 and its present height.
        const double intrinsic = view.intrinsicContentSize().width;
        return intrinsic >= 0 ? intrinsic : view.sizeThatFits({0, view.frame().height()}).width;
    });
    const auto vertical = solveAxis(LayoutAxis::Vertical, height, [&](size_t index) {
        // Measured at the width just solved, so text that wraps gets the height it needs there.
        return views[index]->sizeThatFits({horizontal[index].size.value_or(0), 0}).height;
    });

    double right = 0, bottom = 0;
    for (size_t index = 1; index < views.size(); ++index) {
        const Rect frame = Rect::make(horizontal[index].start.value_or(0), vertical[index].start.value_or(0),
                                      horizontal[index].size.value_or(0), vertical[index].size.value_or(0));
        solution.frames[views[index].get()] = frame;
        right = std::max(right, frame.maxX());
        bottom = std::max(bottom, frame.maxY());
    }
    // The container's own size wins when known. Otherwise the furthest edge counts: with views
    // ending at 40 and 90 and nothing tied to the bottom, the height is 90.
    solution.size.width = horizontal[0].size.value_or(right);
    solution.size.height = vertical[0].size.value_or(bottom);
    return solution;
}

void LayoutConstraints::layout(View& container) const {
    const Solution solution = solve(&container, container.bounds().width(), container.bounds().height());
    // Subviews without a frame in the solution, those that no usable constraint names, are left as
    // they are.
    for (const auto& view : container.subviews())
        if (auto found = solution.frames.find(view.get()); found != solution.frames.end()) {
            if (view->frame() != found->second) view->setFrame(found->second);
            // Done even when the frame has not changed, so the view's own contents are laid out
            // again each time.
            view->setNeedsLayout();
            view->layoutIfNeeded();
        }
}

double LayoutConstraints::fittingHeight(const View& container, double width) const {
    // The missing height leaves the container open at the bottom; the frames found on the way are
    // discarded and no view moves.
    return solve(&container, width, std::nullopt).size.height;
}

}  // namespace ui
