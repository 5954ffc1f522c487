/*
 * Overrides the highlight setter with an empty body, so highlighting changes nothing.
 */
#include "Classes/Kit/widgets/KQButton.h"

void KQButton::setHighlighted(bool) {}
