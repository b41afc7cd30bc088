// The keyword dispatch of the ammunition definition.
#include "game_objects/definitions/AmmunitionProperties.h"

#include "game_objects/definitions/ValueParsers.h"

#include <cstring>
#include <optional>

namespace {

// Sends each key of an ammunition definition to its field: projectile keys fill a numbered list,
// the two amounts are parsed as integers, and other keys pass to the carried object's definition.
const InternedName kProjectileKey("projectile");
const InternedName kRepairAmountKey("repairamount");
const InternedName kReviveAmountKey("reviveamount");

} // namespace

AmmunitionProperties::~AmmunitionProperties() = default;

void AmmunitionProperties::SetProperty(InternedName key, const char* text)
{
    if (key == kProjectileKey) {
        ParseName(text, projectiles[0]);
        return;
    }
    if (KeyHasPrefix(key, kProjectileKey.Text())) {
        const std::optional<int32_t> index =
            ParseKeyIndex(key.Text() + std::strlen(kProjectileKey.Text()), 0, kMaxProjectile);
        if (index) {
            // The list only grows, so a later, lower number keeps the higher entries. From the
            // initial single entry, "projectile3" resizes it to 4 and leaves entries 1 and 2
            // "null".
            if (projectiles.size() < static_cast<size_t>(*index) + 1)
                projectiles.resize(static_cast<size_t>(*index) + 1, NullName());
            ParseName(text, projectiles[static_cast<size_t>(*index)]);
        }
        // A projectile key whose number was rejected also ends here and never reaches the base.
        return;
    }
    if (key == kRepairAmountKey) {
        ParseInt(text, repairamount);
        return;
    }
    if (key == kReviveAmountKey) {
        ParseInt(text, reviveamount);
        return;
    }
    InventoryObjectProperties::SetProperty(key, text);
}
