// One wheel of a client vehicle definition ("wheel<N>_<sub-key>"): its tread, radius, constraint and model,
// the materials that roll and turn with it, its bones and whether it has physics.
#pragma once

#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/ObjectProperties.h"
#include "game_objects/definitions/ValueParsers.h"

#include <cstdint>

class Material;

// The sub-keys parsed into the member of the same name: X(member, type, default, parser).
#define CLIENT_WHEEL_PROPERTIES_KEYWORDS(X)                                                                  \
    X(tread, int32_t, 0, ParseInt)                                                                           \
    X(direction, float, 1.0f, ParseFloat)                                                                    \
    X(constraint, InternedName, "null", ParseName)                                                           \
    X(model, InternedName, "null", ParseName)                                                                \
    X(righttread, bool, true, ParseBool)                                                                     \
    X(bonename, InternedName, "", ParseName)                                                                 \
    X(wakebonename, InternedName, "", ParseName)                                                             \
    X(wakeindex, int32_t, 0, ParseInt)                                                                       \
    X(hasphysics, bool, true, ParseBool)

class ClientWheelProperties : public ObjectProperties {
public:
    explicit ClientWheelProperties(int32_t wheelNumber) : number(wheelNumber) {}
    ~ClientWheelProperties() override;

    // The sub-keys of the table; "radius" and "rollmatlen" also keep their reciprocals (infinite for 0);
    // "rollmatname" and "rotatematname" look their material up at once. Any other sub-key is kept raw. After
    // every sub-key the tread is copied as a float.
    void SetProperty(InternedName key, const char* text) override;

    int32_t number;
    float tread_float = 0.0f;
    float radius = 1.0f;
    float radius_inverse = 1.0f;
    InternedName rollmatname{"null"};
    Material* rollmat = nullptr; // none when the engine has no material of that name
    float rollmatlen = 1.0f;
    float rollmatlen_inverse = 1.0f;
    InternedName rotatematname{"null"};
    Material* rotatemat = nullptr;
    CLIENT_WHEEL_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)
};
