// The definition of the avatar class: the movement and animation speeds used while no armour gives its own,
// turning, jumping and the four abilities, the slope it can climb, experience and certification rules,
// training limits, voice macro reach and loudness, and the fatigue threshold.
#pragma once

#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/definitions/KeywordTable.h"
#include "game_objects/definitions/ValueParsers.h"

#include <cstdint>

// The keywords parsed into the member of the same name: X(member, type, default, parser). Angles are in
// 16384 units per turn.
#define AVATAR_PROPERTIES_KEYWORDS(X)                                                                        \
    X(xp_search_interval, int32_t, 150, ParseInt) /* milliseconds */                                         \
    X(xp_search_range, float, 100.0f, ParseFloat)                                                            \
    X(max_training_battle_rank, int32_t, 5, ParseInt)                                                        \
    X(training_weapon_certs, uint32_t, 2u, ParseUnsigned)                                                    \
    X(training_driving_certs, uint32_t, 2u, ParseUnsigned)                                                   \
    X(voicemacro_range, float, 50.0f, ParseFloat)                                                            \
    X(voicemacro_volume, float, 0.8f, ParseFloat)                                                            \
    X(avatar_fatigue_threshold, float, 20.0f, ParseFloat)                                                    \
    X(walk_forward_speed, float, 2.0f, ParseFloat)                                                           \
    X(walk_backward_speed, float, 1.0f, ParseFloat)                                                          \
    X(run_forward_speed, float, 5.0f, ParseFloat)                                                            \
    X(run_backward_speed, float, 3.0f, ParseFloat)                                                           \
    X(crouch_forward_speed, float, 2.0f, ParseFloat)                                                         \
    X(crouch_backward_speed, float, 1.0f, ParseFloat)                                                        \
    X(strafe_walk_speed, float, 3.0f, ParseFloat)                                                            \
    X(strafe_run_speed, float, 6.0f, ParseFloat)                                                             \
    X(strafe_crouch_speed, float, 2.0f, ParseFloat)                                                          \
    X(walk_forward_mesh_speed, float, 2.0f, ParseFloat)                                                      \
    X(walk_backward_mesh_speed, float, 1.0f, ParseFloat)                                                     \
    X(run_forward_mesh_speed, float, 5.0f, ParseFloat)                                                       \
    X(run_backward_mesh_speed, float, 3.0f, ParseFloat)                                                      \
    X(crouch_forward_mesh_speed, float, 2.0f, ParseFloat)                                                    \
    X(crouch_backward_mesh_speed, float, 1.0f, ParseFloat)                                                   \
    X(strafe_walk_mesh_speed, float, 3.0f, ParseFloat)                                                       \
    X(strafe_run_mesh_speed, float, 6.0f, ParseFloat)                                                        \
    X(strafe_crouch_mesh_speed, float, 2.0f, ParseFloat)                                                     \
    X(min_turn_rate, float, 1.0f, ParseFloat)                                                                \
    X(max_turn_rate, float, 1.0f, ParseFloat)                                                                \
    X(jump_speed, float, 8.0f, ParseFloat)                                                                   \
    X(jump_stamina, int32_t, 25, ParseInt)                                                                   \
    X(jump_interval, uint32_t, 1000u, ParseUnsigned) /* milliseconds */                                      \
    X(can_jump, bool, true, ParseBool)                                                                       \
    X(can_run, bool, true, ParseBool)                                                                        \
    X(can_crouch, bool, true, ParseBool)                                                                     \
    X(can_unequip, bool, true, ParseBool) /* the armour may be taken off */                                  \
    X(max_slope, int32_t, 2048, ParseAngle)                                                                  \
    X(experience_base, int32_t, 100, ParseInt)                                                               \
    X(cert_neutralization_minutes, float, 1.0f, ParseFloat)

class AvatarProperties : public virtual GameObjectProperties {
public:
    AvatarProperties() = default;
    ~AvatarProperties() override;

    // The keywords of the table; every other key goes on to the game object definition.
    void SetProperty(InternedName key, const char* text) override;

    AVATAR_PROPERTIES_KEYWORDS(KEYWORD_MEMBER)
    // Two words that no key sets.
    uint32_t unkeyed_word_1 = 0;
    uint32_t unkeyed_word_2 = 4;
    // How strongly the client's orientation code follows the view; no key sets it.
    float orientation_factor = 0.01f;
};
