// The client part of every object class's definition: mesh sequences, physics models, animation package,
// attachment bones, the ambient sound, jolt damage, the deployed sound and the client flags.
#pragma once

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/SoundRecord.h"
#include "game_objects/definitions/ValueParsers.h"

#include <cstdint>
#include <vector>

// The keywords parsed into the member of the same name: X(member, type, default, parser).
#define CLIENT_GAME_OBJECT_PROPERTIES_KEYWORDS(X)                                                            \
    X(meshsequence, std::vector<InternedName>, , ParseNameList)                                              \
    X(destroyedmeshsequence, InternedName, "", ParseName)                                                    \
    X(physics, InternedName, "", ParseName)                                                                  \
    X(destroyedphysics, InternedName, "", ParseName)                                                         \
    X(animationpackage, InternedName, "", ParseName)                                                         \
    X(parent_bone_attachment, InternedName, "null", ParseName)                                               \
    X(child_bone_attachment, InternedName, "null", ParseName)                                                \
    X(animattachbonename, InternedName, "", ParseName)                                                       \
    X(altanimattachbonename, InternedName, "null", ParseName)                                                \
    X(ambient_sound, InternedName, "", ParseName) /* also "ambient_noise" */                                 \
    X(ambient_sound_minrange, float, 2.0f, ParseFloat)                                                       \
    X(ambient_sound_maxrange, float, 10.0f, ParseFloat) /* also "ambient_noise_rad" */                       \
    X(ambient_sound_volume, float, 0.8f, ParseFloat)                                                         \
    X(secondary_physics_aggregate_names, std::vector<InternedName>, , ParseNameList)                         \
    X(jolt_damage_trigger_value, float, 50.0f, ParseFloat)                                                   \
    X(jolt_damage_turbulence, float, 0.25f, ParseFloat)                                                      \
    X(jolt_damage_turbulence_duration, float, 0.25f, ParseFloat)                                             \
    X(jolt_damage_frequency, float, 33.33f, ParseFloat)                                                      \
    X(sound_deployed, SoundRecord, SoundRecord("", 0.8f, 20.0f), ParseSoundRecord)

// The keywords of the bits of the client flag word: X(keyword, bit).
#define CLIENT_GAME_OBJECT_PROPERTIES_FLAG_KEYWORDS(X)                                                       \
    X(getsspherepack, kClientFlagGetsSpherePack)                                                             \
    X(usesphysics, kClientFlagUsesPhysics)                                                                   \
    X(multmeshsequences_singleeffects, kClientFlagSingleEffects)                                             \
    X(usealternateattachbonenameifavailable, kClientFlagUseAlternateAttachBone)                              \
    X(ambient_sound_indoor_test, kClientFlagAmbientSoundIndoorTest)                                          \
    X(namevisiblebynamedisplaymanager, kClientFlagNameVisible)                                               \
    X(isadeployableobject, kClientFlagDeployable)

// Derives virtually from the game object definition, so that a combined client class holds one game object
// part and one raw value table with its server-side bases.
class ClientGameObjectProperties : public virtual GameObjectProperties {
public:
    enum ClientFlag : uint32_t {
        kClientFlagGetsSpherePack = 0x01,
        kClientFlagUsesPhysics = 0x02, // the client object drives a physics body
        // Of several mesh sequences only the first gets an effect package.
        kClientFlagSingleEffects = 0x04,
        // Read on a parent: its children attach by their alternate animation bone where they have one.
        kClientFlagUseAlternateAttachBone = 0x08,
        kClientFlagAmbientSoundIndoorTest = 0x10,
        kClientFlagNameVisible = 0x20,
        kClientFlagDeployable = 0x40, // the "ef_circle" ring shows when a related object comes near
    };
    static constexpr uint32_t kDefaultClientFlags =
        kClientFlagGetsSpherePack | kClientFlagAmbientSoundIndoorTest;

    ClientGameObjectProperties() = default;
    ~ClientGameObjectProperties() override;

    // The keywords of the tables; every other key goes on to the game object definition.
    void SetProperty(InternedName key, const char* text) override;

    bool HasClientFlag(uint32_t bit) const { return (client_flags & bit) != 0; }
    // The physics model by the object's state: the destroyed model for a destroyed object.
    InternedName GetPhysicsModel(bool destroyed) const { return destroyed ? destroyedphysics : physics; }
    // Whether a destroyed object has a physics model of its own: a name that is neither "null" nor the
    // living model's.
    bool HasDestroyedPhysicsModel() const;

    uint32_t client_flags = kDefaultClientFlags;
    CLIENT_GAME_OBJECT_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)

protected:
    // Only the client part's own keywords; false when the key is none of them.
    bool SetClientProperty(InternedName key, const char* text);
};
