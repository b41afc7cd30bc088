// The interaction codes: what the object in front of the player offers him, each with its prompt on the HUD.
#pragma once

#include <cstdint>

// The objects answer the codes of their kind (GameObject::GetInteraction); the game controller adds those of
// the respawn tube, the mount target, the service building and the hack check.
enum InteractionCode : int32_t {
    kInteractionNone = 0,
    kInteractionVehicleTerminal = 1,
    kInteractionSpawnTerminal = 2,
    kInteractionLocker = 3,
    kInteractionCertificationTerminal = 4,
    kInteractionOrderTerminal = 5,
    kInteractionRespawnTube = 6,
    kInteractionSiloRefuel = 8,
    kInteractionAvatar = 9,
    kInteractionUnreleasedBody = 10,
    kInteractionPickUp = 11,
    kInteractionTrunk = 12,
    kInteractionMount = 13,
    kInteractionDeployFirst = 14,
    kInteractionArmorRefused = 15,
    kInteractionCargoRefused = 16,
    kInteractionTrainingZoneKick = 17,
    kInteractionServiceMessage = 18,
    kInteractionCaptureTerminal = 20,
    kInteractionDestroyed = 21,
    kInteractionUnpowered = 22,
    kInteractionBuildingHacked = 23,
    kInteractionOtherEmpire = 24,
    kInteractionVehicleMustBeDeployed = 25,
    kInteractionHack = 26,
};
