// The device material colours a material applies when it is bound: diffuse, ambient, specular, emissive and
// the specular power.
#pragma once

#include "utils/InternedName.h"

#include <cstdint>

class CustomMaterial;

// Colours are kept packed (0xAARRGGBB) and as floats in the order alpha, red, green, blue. A record made by
// "lpc_begin" alone is white with a power of 0.
class LightingProperties {
public:
    enum Colour { kDiffuse = 0, kAmbient, kSpecular, kEmissive, kColourCount };

    explicit LightingProperties(InternedName recordName);

    // Sets one colour from its packed form.
    void SetColour(int which, uint32_t packed);
    // Sends the colours to the renderer's device as its material, the diffuse, ambient and specular ones
    // scaled by an override with RS_LIGHT_MODULATION; specular lighting is on when the power is not 0.
    void Apply(CustomMaterial* override) const;

    InternedName name;
    uint32_t packed[kColourCount];
    float colours[kColourCount][4]; // a, r, g, b
    float power = 0.0f;
};
