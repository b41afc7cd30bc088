// The help window: a list of help topics under collapsible headings, and the chosen topic's text.
#pragma once

#include "utils/UIString.h"
#include "vlclient/hud/HUDWindow.h"

class UIButton;
class UIData;
class UIDataSource;
class UIImage;
class UIListbox;
class UIPage;
class UIText;

// Bound once to the root page's child page "Help". The topics are the items of the list's data source in the
// markup: "Name" is the topic pages ask for, "IsHeading" marks a heading, "IsExpanded" whether a heading's
// items are listed, "Internationalize" the string key of the shown label and "Text" the topic's text.
class HelpUI : public HUDWindow {
public:
    HelpUI() = default;
    ~HelpUI() override;

    // UIEventCallback.
    bool OnMessage(UIWidget* widget, const UIMessage& message) override;
    void OnButtonPressed(UIWidget* widget) override;
    void OnListboxSelectionChanged(UIWidget* widget) override;
    void OnListboxDoubleClick(UIWidget* widget) override;

    // HUDWindow.
    bool Attach(UIPage* page) override;
    void Detach() override;

    // Shows the window at the item named by the topic (compared exactly), expanding its heading when needed;
    // an unknown topic selects the first row. The flag picks the front end's background over the HUD's.
    virtual void ShowTopic(const UIString& topic, bool frontEnd);

    // The window's own copy of every help item, in markup order; null before a list was attached.
    UIDataSource* GetAllItems() const { return m_allItems; }

private:
    // Turns each item's "Internationalize" key into its text and gives an item without "Text" the key
    // followed by "Text".
    static void LocalizeItems(UIDataSource& items);
    // With all set, takes a fresh copy of every item as the window's own and lists it; otherwise lists the
    // headings and the items of the expanded headings.
    void RebuildList(bool all);
    bool SelectItemByName(const UIString& topic);
    bool ExpandHeadingOf(const UIString& topic);
    void ToggleHeading(const UIData* item);
    void ShowItemText(const UIData* item);
    void SetAllItems(UIDataSource* items);
    // Every widget the window registers on besides its page.
    template <class Visit> void ForEachRegistered(Visit visit);

    UIButton* m_helpButton = nullptr;
    UIButton* m_cancelButton = nullptr;
    UIListbox* m_helpList = nullptr;
    UIText* m_helpText = nullptr;
    UIImage* m_frontendBackground = nullptr;
    UIImage* m_background = nullptr;
    // Holds a reference.
    UIDataSource* m_allItems = nullptr;
};
