// The client part of an avatar class's definition: view heights, turning and mouse sensitivity, and the
// physics models of a living and a dead avatar.
#pragma once

#include "game_objects/definitions/AvatarProperties.h"
#include "game_objects/definitions/ClientGameObjectProperties.h"
#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/ValueParsers.h"

#include <array>
#include <cstdint>
#include <vector>

// The keywords parsed into the member of the same name: X(member, type, default, parser). View heights are
// world units above the avatar's position.
#define CLIENT_AVATAR_PROPERTIES_KEYWORDS(X)                                                                 \
    X(speedchange, float, 40.0f, ParseFloat)                                                                 \
    X(turn_rate, int32_t, 120, ParseAngle)                                                                   \
    X(mouse_sensitivity, float, 2.0f, ParseFloat)                                                            \
    X(stand_view_height, float, 1.55f, ParseFloat)                                                           \
    X(crouch_view_height, float, 1.1f, ParseFloat)                                                           \
    X(anchored_view_height, float, 1.4f, ParseFloat)                                                         \
    X(invalid_position_cookies, std::vector<InternedName>, , ParseNameList)

class ClientAvatarProperties : public ClientGameObjectProperties, public virtual AvatarProperties {
public:
    // The physics models default to "player" and "deadplayer".
    ClientAvatarProperties();
    ~ClientAvatarProperties() override;

    // The keywords of the table; every other key goes to the avatar definition and then to the client part.
    void SetProperty(InternedName key, const char* text) override;

    CLIENT_AVATAR_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)
    // Values that no key sets, kept for the avatar code that reads them.
    std::array<float, 11> fixed_values{0.25f, 0.4f,  0.65f, 0.4f,  0.25f, 0.5f,
                                       0.58f, 0.56f, 0.65f, 0.25f, 0.4f};
};
