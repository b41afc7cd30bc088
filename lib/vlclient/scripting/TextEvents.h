// The script's hands on the user interface: a chat line, the typed help popup, HUD pages shown and winked on,
// the page the script is bound to, watched widgets and the wait for a click on one, and a flashing widget.
#pragma once

#include "vlclient/scripting/ScriptEvent.h"
#include "vlclient/scripting/TimingEvents.h"

#include <cstdint>
#include <string>

// Prints its text as a line of the chat window.
class TextEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override;

    int32_t charsPerSecond = 30;
    std::string text;
};

// Types the string-table text of its key into the help popup at its speed (0: all at once) and keeps the
// countdown up for the typing and a second more. Cancel closes the popup.
class TextDialogEvent : public ScriptEvent {
public:
    bool Update() override;
    void Cancel() override;
    std::string Describe() override;

    int32_t charsPerSecond = 30;
    std::string text;
};

// Shows or hides a page of the HUD; a shown page winks on and keeps pulsing until the next sync.
class ShowEvent : public ScriptEvent {
public:
    bool Update() override;
    void Cancel() override;
    std::string Describe() override;

    std::string pagePath;
    std::string subPage;
    float winkDelay = 2.5f;
    bool show = false;
};

// Binds the script to a page of the HUD, under which the watched and flashed widgets are found.
class SetPageEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override;

    std::string widgetPath;
};

// Watches a widget of the script page for activation.
class ClickItemEvent : public ScriptEvent {
public:
    bool Update() override;
    std::string Describe() override;

    std::string widgetPath;
};

// Holds the script until any watched widget has been activated; its end clears the watch list.
class WaitClickEvent : public SyncEvent {
public:
    void Begin() override;
    bool Update() override;
    void Finish() override;
    std::string Describe() override;
};

// Makes a widget of the script page visible and flashes it (a page's opacity, another widget's background).
class FlashEvent : public ScriptEvent {
public:
    bool Update() override;
    void Cancel() override;
    std::string Describe() override;

    std::string widgetPath;
};
