// The keyword dispatch and the flight effect of the client projectile definition.
#include "game_objects/definitions/ClientProjectileProperties.h"

#include "platform/sys/Rand.h"
#include "utils/AsciiCase.h"

#include <string>

namespace {

// Stores a projectile's settings from text and derives its flight effect names from them.
// SetProperty fills the members and then calls UpdateEffects, whose flags and names
// GetProjectileEffect reads later, so a direct write to projectile_effect or empire_effect leaves
// those results stale.
#define CLIENT_PROJECTILE_ROW(member, type, def, parser)                                                     \
    KEYWORD_ROW(ClientProjectileProperties, member, parser),

const std::vector<KeywordRow<ClientProjectileProperties>>& Keywords()
{
    static const std::vector<KeywordRow<ClientProjectileProperties>> rows{
        CLIENT_PROJECTILE_PROPERTIES_KEYWORDS(CLIENT_PROJECTILE_ROW)};
    return rows;
}

const InternedName kSpawnProjectileAtKey("spawnprojectileat");

} // namespace

ClientProjectileProperties::~ClientProjectileProperties() = default;

void ClientProjectileProperties::SetProperty(InternedName key, const char* text)
{
    if (key == kSpawnProjectileAtKey) {
        static const char* const kPoints[] = {"eye", "muzzle", "muzzle_follow_eye"};
        for (int32_t point = 0; point < 3; ++point) {
            if (text != nullptr && AsciiEqualsNoCase(text, kPoints[point]))
                spawnprojectileat = point;
        }
    } else if (!DispatchKeyword(Keywords(), *this, key, text)) {
        ClientGameObjectProperties::SetProperty(key, text);
        ProjectileProperties::SetProperty(key, text);
    }
    // Run after every key because the effect name and the empire switch may arrive in either
    // order.
    UpdateEffects();
}

void ClientProjectileProperties::UpdateEffects()
{
    // Cleared first so that both early returns below leave the variants off.
    per_empire_effects = false;
    if (AsciiEqualsNoCase(projectile_effect.Text(), "null")) {
        has_projectile_effect = false;
        return;
    }
    has_projectile_effect = true;
    if (!AsciiEqualsNoCase(empire_effect.Text(), "true"))
        return;
    per_empire_effects = true;
    // By empire code: 0 "_tr", 1 "_nc", 2 "_vs"; built at any length.
    static const char* const kSuffixes[] = {"_tr", "_nc", "_vs"};
    const std::string base = projectile_effect.Text();
    // With "bolt" as the effect, empire 1 gets "bolt_nc".
    for (int empire = 0; empire < 3; ++empire)
        empire_effects[empire] = InternedName((base + kSuffixes[empire]).c_str());
}

bool ClientProjectileProperties::GetProjectileEffect(InternedName& effect, int32_t empire) const
{
    // The range test guards the array index. The effect is written even when the answer is false,
    // so callers must check the result.
    effect = per_empire_effects && empire >= 0 && empire <= 2 ? empire_effects[empire] : projectile_effect;
    return has_projectile_effect;
}

InternedName ClientProjectileProperties::GetRandomSound() const
{
    // An empty list would make the remainder below a division by zero.
    if (sound.empty())
        return InternedName("");
    // The cast to an unsigned type comes before the remainder, so the index cannot be negative;
    // with 3 sounds a draw of 7 picks index 1.
    return sound[static_cast<size_t>(platform::Rand()) % sound.size()];
}
