#pragma once

#include <string>

#include "platform/ui/BarItem.h"

namespace ui {

// The words a bar shows for a system item, the same on every bar, in the language of the
// app's locale as the phone shows them; empty for the spaces.
std::string systemItemTitle(BarButtonSystemItem item);

// Fixed and flexible spaces only move the items beside them: they never show a button.
bool isSpace(const BarButtonItem& item);

}  // namespace ui
