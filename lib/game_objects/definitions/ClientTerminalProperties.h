// The client part of a terminal class's definition (terminals, the resource silo and lockers): whether using
// it opens a popup dialog, which one, and its activation sounds.
#pragma once

#include "game_objects/definitions/ClientGameObjectProperties.h"
#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/SoundRecord.h"
#include "game_objects/definitions/TerminalProperties.h"
#include "game_objects/definitions/ValueParsers.h"

// The keywords parsed into the member of the same name: X(member, type, default, parser).
#define CLIENT_TERMINAL_PROPERTIES_KEYWORDS(X)                                                               \
    X(HasPopupDialog, bool, false, ParseBool)                                                                \
    X(PopupDialogName, InternedName, "null", ParseName)                                                      \
    X(sound_activate, SoundRecord, SoundRecord("", 0.5f, 30.0f), ParseSoundRecord)                           \
    X(sound_active, SoundRecord, SoundRecord("", 0.5f, 30.0f), ParseSoundRecord)                             \
    X(sound_deactivate, SoundRecord, SoundRecord("", 0.5f, 30.0f), ParseSoundRecord)

class ClientTerminalProperties : public ClientGameObjectProperties, public virtual TerminalProperties {
public:
    ClientTerminalProperties() = default;
    ~ClientTerminalProperties() override;

    // The keywords of the table; every other key goes to the client part and then to the terminal
    // definition.
    void SetProperty(InternedName key, const char* text) override;

    CLIENT_TERMINAL_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)
};
