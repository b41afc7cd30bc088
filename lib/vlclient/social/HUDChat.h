// The chat window, as the HUD updates it, scrolls it and asks whether text is being typed.
#pragma once

#include "utils/UIString.h"
#include "vlclient/hud/HUD.h"
#include "vlclient/hud/HUDWindow.h"

#include <cstdint>
#include <vector>

class ChatMessage;
class SetChatFilterMessage;

class HUDChat : public HUDWindow {
public:
    // The game's frame, in seconds.
    virtual void Update(float /*seconds*/) {}
    // The chat's text entry is open.
    virtual bool IsInTextEntry() const { return false; }
    // Scrolls the output area ("ScrollOutputChat" or "ScrollOutputStatus") by one visible height.
    virtual void ScrollOutput(const char* /*area*/, bool /*up*/) {}
    // The channel filter the server sent.
    virtual void ApplyChatSettings(SetChatFilterMessage& /*message*/) {}
    // A received chat message, formatted by its type and appended to the output when display is set.
    virtual void AddMessage(ChatMessage& /*message*/, bool /*display*/) {}
    // One line appended to the chat output.
    virtual void PrintText(const UIString& /*text*/) {}
    // The kill line in the status output.
    virtual void PrintKillMessage(const HUD::KillReportParty& /*killer*/,
                                  const HUD::KillReportParty& /*weapon*/,
                                  const HUD::KillReportParty& /*victim*/)
    {
    }
    // Opens the input line for typing (starting with "/" when withSlash is set and it is empty); opens it
    // for a reply to the last private message; closes it.
    virtual void BeginEntry(bool /*withSlash*/) {}
    virtual void BeginReply() {}
    virtual void EndEntry() {}
    // Opens the input line for a private message to the player of that name.
    virtual void BeginTell(const UIString& /*name*/) {}
    // Runs a chat command by its id with its argument words (the game menu's recall, respawn and quit have
    // none).
    virtual void ExecuteCommand(int32_t /*commandId*/, const std::vector<UIString>& /*words*/) {}
    // A value of the player's avatar that the avatar reported (its event 101).
    virtual void SetAvatarValue(int32_t /*value*/) {}
};
