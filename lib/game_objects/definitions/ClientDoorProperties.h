// The definition that a door's client object uses: the client part of the door's class with its opening and
// closing sounds.
#pragma once

#include "game_objects/definitions/ClientGameObjectProperties.h"
#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/SoundRecord.h"
#include "game_objects/definitions/ValueParsers.h"

// The keywords parsed into the member of the same name: X(member, type, default, parser).
#define CLIENT_DOOR_PROPERTIES_KEYWORDS(X)                                                                   \
    X(open_sound, SoundRecord, SoundRecord("facility_door_interior_open.wav", 0.8f, 30.0f),                  \
      ParseSoundRecord)                                                                                      \
    X(close_sound, SoundRecord, SoundRecord("facility_door_interior_close.wav", 0.8f, 30.0f),                \
      ParseSoundRecord)

class ClientDoorProperties : public ClientGameObjectProperties {
public:
    ClientDoorProperties() = default;
    ~ClientDoorProperties() override;

    // The keywords of the table; every other key goes to the client part.
    void SetProperty(InternedName key, const char* text) override;

    CLIENT_DOOR_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)
};
