// The client part of a carried object class's definition: its equip and holster sounds, the pose an avatar
// takes while holding it, its size class and its render range.
#pragma once

#include "game_objects/definitions/ClientGameObjectProperties.h"
#include "game_objects/definitions/InventoryObjectProperties.h"
#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/SoundRecord.h"
#include "game_objects/definitions/ValueParsers.h"

#include <cstdint>

// The keywords parsed into the member of the same name: X(member, type, default, parser).
#define CLIENT_INVENTORY_OBJECT_PROPERTIES_KEYWORDS(X)                                                       \
    X(equip_sound, SoundRecord, SoundRecord("", 0.5f, 20.0f), ParseSoundRecord)                              \
    X(holster_sound, SoundRecord, SoundRecord("", 0.5f, 20.0f), ParseSoundRecord)                            \
    X(render_range, float, -1.0f, ParseFloat)

class ClientInventoryObjectProperties : public ClientGameObjectProperties,
                                        public virtual InventoryObjectProperties {
public:
    enum BasePose : int32_t {
        kPoseNone = 0,
        kPosePistol = 1,
        kPoseRifle = 2,
        kPoseLow = 3,
        kPoseChaingun = 4
    };
    enum SizeClass : int32_t { kSizeSmall = 0, kSizeMedium = 1, kSizeLarge = 2 };

    ClientInventoryObjectProperties() = default;
    ~ClientInventoryObjectProperties() override;

    // The keywords of the table; "basepose" by the beginning of the text ("pistol", "rifle", "low",
    // "chaingun" in any case) and "size_class" by the whole text ("small", "medium", "large" in any case),
    // other texts changing nothing. Every other key goes to the client part and then to the carried object's
    // definition.
    void SetProperty(InternedName key, const char* text) override;

    CLIENT_INVENTORY_OBJECT_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)
    int32_t basepose = kPoseNone;
    int32_t size_class = kSizeSmall;
};
