// The definition of a class of ammunition: the projectiles it fires and the amounts it repairs and revives,
// over the definition of a carried object.
#pragma once

#include "game_objects/definitions/InventoryObjectProperties.h"

#include <cstdint>
#include <vector>

class AmmunitionProperties : public virtual InventoryObjectProperties {
public:
    // Projectiles are numbered 0 to this.
    static constexpr int32_t kMaxProjectile = 63;

    AmmunitionProperties() = default;
    ~AmmunitionProperties() override;

    // "projectile" (entry 0) and "projectile<N>" (N from 0 to 63, no digits giving 0; the list grows with
    // "null" names up to it) take the text as one name; then repairamount and reviveamount; every other key
    // goes on to the carried object's definition.
    void SetProperty(InternedName key, const char* text) override;

    // By number; "null" where no key gave one.
    std::vector<InternedName> projectiles{InternedName("null")};
    int32_t repairamount = 0;
    int32_t reviveamount = 0;
};
