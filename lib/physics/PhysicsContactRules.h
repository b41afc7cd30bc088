// The contact rules of each class of instance touching a fixed model or the world geometry: soldiers, utility
// vehicles, aircraft, the light tank, hover vehicles, tanks and buggies.
#pragma once

#include "physics/PhysicsModelTypes.h"

#include <cstdint>

namespace platform {
class PhysModel;
struct PhysContact;
struct PhysIntersectResult;
} // namespace platform
class Physics;
class PhysicsEngineServices;
struct PhysicsPart;
struct StaticModelRecord;

// Each rule gets the pair's result, the dynamics contact, the instance's collision model and the instance,
// the static kind of the other side and its fixed record (may be null), and the engine whose bones the light
// tank turns. It may change the contact's parameters, friction direction and surface velocity, and answers
// true to drop the contact. A missing instance or owner keeps the contact unchanged.
using ContactRule = bool (*)(const platform::PhysIntersectResult& result, platform::PhysContact& contact,
                             platform::PhysModel* model, Physics* instance, int32_t staticKind,
                             StaticModelRecord* record, PhysicsEngineServices* engine);

bool SoldierContactRule(const platform::PhysIntersectResult& result, platform::PhysContact& contact,
                        platform::PhysModel* model, Physics* instance, int32_t staticKind,
                        StaticModelRecord* record, PhysicsEngineServices* engine);
bool UtilityVehicleContactRule(const platform::PhysIntersectResult& result, platform::PhysContact& contact,
                               platform::PhysModel* model, Physics* instance, int32_t staticKind,
                               StaticModelRecord* record, PhysicsEngineServices* engine);
bool AircraftContactRule(const platform::PhysIntersectResult& result, platform::PhysContact& contact,
                         platform::PhysModel* model, Physics* instance, int32_t staticKind,
                         StaticModelRecord* record, PhysicsEngineServices* engine);
bool LightTankContactRule(const platform::PhysIntersectResult& result, platform::PhysContact& contact,
                          platform::PhysModel* model, Physics* instance, int32_t staticKind,
                          StaticModelRecord* record, PhysicsEngineServices* engine);
bool HoverContactRule(const platform::PhysIntersectResult& result, platform::PhysContact& contact,
                      platform::PhysModel* model, Physics* instance, int32_t staticKind,
                      StaticModelRecord* record, PhysicsEngineServices* engine);
bool TankContactRule(const platform::PhysIntersectResult& result, platform::PhysContact& contact,
                     platform::PhysModel* model, Physics* instance, int32_t staticKind,
                     StaticModelRecord* record, PhysicsEngineServices* engine);
bool BuggyContactRule(const platform::PhysIntersectResult& result, platform::PhysContact& contact,
                      platform::PhysModel* model, Physics* instance, int32_t staticKind,
                      StaticModelRecord* record, PhysicsEngineServices* engine);

// The rule of a model type; null for types that have none (and for -1).
ContactRule ContactRuleFor(PhysicsModelType type);

// The index of the result's first contact point whose separation matches the dynamics contact's penetration
// (within 1e-6, both taken as magnitudes); 0 when none does.
int MatchingContactPoint(const platform::PhysIntersectResult& result, const platform::PhysContact& contact);
// The part of an instance that a contact point touched on the given model's side: the aggregate member whose
// geometry the point's element names. Null when the result has no points or no part has that geometry.
PhysicsPart* TouchedPart(const platform::PhysIntersectResult& result, int pointIndex,
                         const platform::PhysModel* model, const Physics* instance);

// Angles between unit vectors in 1/16384 turn: round(acos(cosine) x 2607.5945), the cosine clamped to [-1,
// 1].
int32_t AngleUnitsFromCosine(float cosine);
