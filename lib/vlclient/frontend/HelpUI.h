// The help window, as the UI controller reaches it.
#pragma once

#include "utils/UIString.h"

class UIPage;

// Bound once to the root page's child page "Help".
class HelpUI {
public:
    virtual ~HelpUI() = default;

    virtual void Attach(UIPage* page) = 0;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() const = 0;
    // Opens the window at the help item named by the topic; the flag picks which of its two button sets
    // shows.
    virtual void ShowTopic(const UIString& topic, bool flag) = 0;
};
