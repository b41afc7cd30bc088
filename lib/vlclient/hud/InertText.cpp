// Outside text made inert for the text style's escapes.
#include "vlclient/hud/InertText.h"

UIString InertText(const UIString& text)
{
    UIString out;
    out.reserve(text.size());
    for (char16_t unit : text) {
        out.push_back(unit);
        if (unit == u'\\')
            out.push_back(u'\\');
    }
    return out;
}
