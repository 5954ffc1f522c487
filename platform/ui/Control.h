/*
 * Declares a view that holds a list of actions, each with an owner key and an event mask, beside
 * the enabled, selected, highlighted and tracking flags. The touch overrides change the flags and
 * call the tracking hooks, then send events to the matching actions. Subclasses adjust this
 * through the virtual setters and hooks; the base setters only store their flag and send no event.
 */
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

// Bits that combine: highlighted and selected together give 1 | 4 = 5. Normal is 0, so it must be
// tested by equality, not with &.
enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1 << 0,
    ControlStateDisabled = 1 << 1,
    ControlStateSelected = 1 << 2,
};

// One bit per event, so a single registration or send can cover several events at once.
enum ControlEvents : unsigned {
    ControlEventTouchDown = 1 << 0,
    ControlEventTouchDownRepeat = 1 << 1,
    ControlEventTouchDragInside = 1 << 2,
    ControlEventTouchDragOutside = 1 << 3,
    ControlEventTouchDragEnter = 1 << 4,
    ControlEventTouchDragExit = 1 << 5,
    ControlEventTouchUpInside = 1 << 6,
    ControlEventTouchUpOutside = 1 << 7,
    ControlEventTouchCancel = 1 << 8,
    ControlEventValueChanged = 1 << 12,
    ControlEventEditingDidBegin = 1 << 16,
    ControlEventEditingChanged = 1 << 17,
    ControlEventEditingDidEnd = 1 << 18,
    ControlEventEditingDidEndOnExit = 1 << 19,
    // Covers bits 0 to 11, hence every touch event above but not ValueChanged, which is bit 12.
    ControlEventAllTouchEvents = 0x0FFF,
    ControlEventAllEditingEvents = 0xF0000,
    ControlEventAllEvents = 0xFFFFFFFF,
};

enum class ControlContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ControlContentVerticalAlignment { Center, Top, Bottom, Fill };

// A view that turns touches into control events and sends each event's actions, in the
// order they were added. A target is an owner key, so that an owner removes its actions.
class Control : public View {
public:
    using Action = std::function<void(Control& sender)>;

    using View::View;
    std::string className() const override { return "Control"; }

    // Appends without looking for duplicates: registering the same target and events twice makes
    // both actions run.
    void addTarget(const void* target, unsigned events, Action action);
    // events == ControlEventAllEvents removes every action of target.
    void removeTarget(const void* target, unsigned events = ControlEventAllEvents);
    void sendActionsForControlEvents(unsigned events);
    bool hasActions(unsigned events) const;

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    // Computed from the flags on each call, so it cannot drift from them.
    unsigned state() const;
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    ControlContentHorizontalAlignment contentHorizontalAlignment = ControlContentHorizontalAlignment::Center;
    ControlContentVerticalAlignment contentVerticalAlignment = ControlContentVerticalAlignment::Center;

    std::shared_ptr<View> hitTest(Point point) override;
    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    void touchesCancelled(const Touches& touches) override;

    // Tracking hooks for subclasses (a slider follows the finger); return false to stop.
    virtual bool beginTracking(const Touch& touch) { return true; }
    virtual bool continueTracking(const Touch& touch) { return true; }
    virtual void endTracking(const Touch& touch) {}
    virtual void cancelTracking() {}

private:
    struct Entry {
        // Only compared by address, never dereferenced or owned, so it does not keep the owner
        // alive.
        const void* target;
        unsigned events;
        Action action;
    };
    bool insideForTracking(const Touch& touch) const;
    std::vector<Entry> actions_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    // Result of the last inside test, kept to detect crossings. A cancel leaves it unchanged; the
    // next touchesBegan on an enabled control sets it to true.
    bool touchInside_ = false;
};

}  // namespace ui
