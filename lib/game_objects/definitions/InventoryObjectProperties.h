// The definition of a class of object that an avatar can carry: holster and equip times, its size in an
// inventory grid and its stack size, where it may be carried, how it is used, what it deploys, its zoom
// levels, and the parameters of the detection, alarm and hacking tools.
#pragma once

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/ValueParsers.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// The keywords parsed into the member of the same name: X(member, type, default, parser).
#define INVENTORY_OBJECT_PROPERTIES_KEYWORDS(X)                                                              \
    X(holstertime, float, 1.0f, ParseMilliseconds) /* seconds, given in whole milliseconds */                \
    X(equiptime, float, 1.0f, ParseMilliseconds)                                                             \
    X(icon_width, int32_t, 1, ParseInt) /* cells of an inventory grid */                                     \
    X(icon_height, int32_t, 1, ParseInt)                                                                     \
    X(stack_size_max, int32_t, 1, ParseInt)                                                                  \
    X(deployrange, float, 2.0f, ParseFloat)                                                                  \
    X(interferencerange, float, 0.0f, ParseFloat)                                                            \
    X(deployable_object_name, InternedName, "null", ParseName)                                               \
    X(deployable_object_animation_trigger, InternedName, "null", ParseName)                                  \
    X(lifespan, int32_t, 5000, ParseInt)                                                                     \
    X(detection_speed, float, 15.0f, ParseFloat)                                                             \
    X(detection_radius, float, 10.0f, ParseFloat)                                                            \
    X(detection_duration, int32_t, 750, ParseInt)                                                            \
    X(screamer_loop, int32_t, 0, ParseInt)                                                                   \
    X(screamer_range, float, 0.0f, ParseFloat)                                                               \
    X(screamer_volume, int32_t, 0, ParseInt)                                                                 \
    X(screamer_friendly_sound, InternedName, "null", ParseName)                                              \
    X(screamer_enemy_sound, InternedName, "null", ParseName)                                                 \
    X(rek_ms_per_hp_hacking, float, 3.5f, ParseFloat) /* milliseconds per hit point */                       \
    X(rek_ms_per_hp_advanced_hacking, float, 1.5f, ParseFloat)

// The keywords of the bits of the flag word: X(keyword, bit).
#define INVENTORY_OBJECT_PROPERTIES_FLAG_KEYWORDS(X)                                                         \
    X(fitsinhipholster, kFlagFitsInHipHolster)                                                               \
    X(fitsinbackholster, kFlagFitsInBackHolster)                                                             \
    X(works_nopvp, kFlagWorksNoPvp)                                                                          \
    X(can_be_carried, kFlagCanBeCarried)                                                                     \
    X(usable_from_inventory, kFlagUsableFromInventory)                                                       \
    X(usable_from_hand, kFlagUsableFromHand)                                                                 \
    X(can_have_shortcut, kFlagCanHaveShortcut)                                                               \
    X(deployable, kFlagDeployable)                                                                           \
    X(deployable_delete_after_deployed, kFlagDeleteAfterDeployed)                                            \
    X(deployable_use_player_orientation, kFlagUsePlayerOrientation)                                          \
    X(delete_after_use, kFlagDeleteAfterUse)                                                                 \
    X(screamer_friendly_active, kFlagScreamerFriendlyActive)                                                 \
    X(screamer_enemy_active, kFlagScreamerEnemyActive)

// Derived virtually: the client's definition classes combine it with their own parts of the same base.
class InventoryObjectProperties : public virtual GameObjectProperties {
public:
    enum Flag : uint32_t {
        kFlagFitsInHipHolster = 0x0001,
        kFlagFitsInBackHolster = 0x0002,
        kFlagWorksNoPvp = 0x0004,
        kFlagCanBeCarried = 0x0008,
        kFlagUsableFromInventory = 0x0010,
        kFlagUsableFromHand = 0x0020,
        kFlagCanHaveShortcut = 0x0040,
        kFlagDeployable = 0x0080,
        kFlagDeleteAfterDeployed = 0x0100,
        kFlagUsePlayerOrientation = 0x0200,
        kFlagDeleteAfterUse = 0x0400,
        kFlagScreamerFriendlyActive = 0x0800,
        kFlagScreamerEnemyActive = 0x1000,
    };
    static constexpr uint32_t kDefaultFlags =
        kFlagCanBeCarried | kFlagDeleteAfterDeployed | kFlagUsePlayerOrientation;
    // Zoom levels are numbered 0 to this.
    static constexpr int32_t kMaxZoomLevel = 15;

    InventoryObjectProperties() = default;
    ~InventoryObjectProperties() override;

    virtual bool FitsInHipHolster() const { return (inventory_flags & kFlagFitsInHipHolster) != 0; }
    virtual bool FitsInBackHolster() const { return (inventory_flags & kFlagFitsInBackHolster) != 0; }

    // "zoomlevel<N>" (N from 0 to 15) sets zoom level N, growing the list with 0.0 entries up to it; a key
    // without a valid number or a value that is no number changes nothing. Then the keywords of the tables;
    // every other key goes on to the game object definition.
    void SetProperty(InternedName key, const char* text) override;

    size_t GetZoomLevelCount() const { return zoom_levels.size(); }
    // 1.0 for an index outside the list.
    float GetZoomLevel(size_t index) const;

    INVENTORY_OBJECT_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)

    // Named apart from the game object definition's own flag word.
    uint32_t inventory_flags = kDefaultFlags;
    // Appended to by every resource of the chain that gives the key, ancestors first.
    std::vector<InternedName> useable_object_types;
    // Level 0 is 1.0 until a key for level 0 replaces it.
    std::vector<float> zoom_levels{1.0f};
};
