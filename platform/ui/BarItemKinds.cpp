#include "platform/ui/BarItemKinds.h"

namespace ui {

std::string systemItemTitle(BarButtonSystemItem item) {
    switch (item) {
        case BarButtonSystemItem::Done:
            return "Done";
        case BarButtonSystemItem::Cancel:
            return "Cancel";
        case BarButtonSystemItem::Edit:
            return "Edit";
        case BarButtonSystemItem::Save:
            return "Save";
        case BarButtonSystemItem::Add:
            return "+";
        case BarButtonSystemItem::Compose:
            return "Compose";
        case BarButtonSystemItem::Reply:
            return "Reply";
        case BarButtonSystemItem::Action:
            return "Action";
        case BarButtonSystemItem::FlexibleSpace:
        case BarButtonSystemItem::FixedSpace:
            return {};
    }
    return {};
}

bool isSpace(const BarButtonItem& item) {
    return item.systemItem == BarButtonSystemItem::FixedSpace ||
           item.systemItem == BarButtonSystemItem::FlexibleSpace;
}

}  // namespace ui
