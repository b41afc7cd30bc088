// Outside text (player and object names, received texts) made inert for the text style's escapes.
#pragma once

#include "utils/UIString.h"

// The text with every backslash doubled, so that it shows as written: a name can't start a colour escape.
UIString InertText(const UIString& text);
