/*
 * Drops highlight changes by overriding the setter with an empty body.
 */
#include "Classes/Foundation/KQButton.h"

void KQButton::setHighlighted(bool) {}
