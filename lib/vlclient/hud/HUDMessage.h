// The feedback messages of the HUD's message line that take no argument but, for key hints, the name of
// the key bound to one action: one row each, with its string-table key, fade and hold.
#pragma once

#include <cstdint>
#include <span>

enum class HUDMessage : int {
    NotCertifiedToDrive,
    NotEnoughCommandRankToUseObject,
    ArmorTypeCannotMount,
    TooFarFromObject,
    DifferingDeployVehicleEmpire,
    FlyingCannotDismount,
    OnScoopCannotDismount,
    OnScoopCannotDeploy,
    FlyingCannotLandPossibleDamage,
    ValidDeployRegionForBuildingRefuel,
    CannotBailFromHart,
    VehicleIsDisabledDueToWater,
    TooFastToMount,
    CargoWaitUntilMountDismountFinishes,
    CargoCannotDismountOnlyBail,
    CargoCannotBailUnlessFlying,
    CargoDistanceError,
    CargoIsMounting,
    CargoIsDismounting,
    CargoIsDismounted,
    CargoMountOnGroundError,
    AMSDeployedCannotMove,
    TooFastToDeploy,
    BailDriversCannotBail,
    BailOnGroundSimplyDismount,
    BailLandingCannotBail,
    BailAllowingPlayersToBail,
    BailResumeFullControlOfVehicle,
    CannotBailInSanctuaries,
    CannotCrossBarrierWithoutPermission,
    VehicleMustBeDeployed,
    TerminalDestroyedCantUse,
    LockerInfo,
    PurchaseTerminalUseInfo,
    VehiclePurchaseTerminalUseInfo,
    SpawnTubeUseInfo,
    CertificationTerminalUseInfo,
    BuildingNotCaptured,
    GeneratorUnderAttack,
    GeneratorOverload,
    LootInfo,
    LootUnavailable,
    AvatarInteraction,
    PickupObject,
    DeconstructAvatar,
    SomeoneAttemptingHeal,
    SomeoneAttemptingRepair,
    CaptureTerminalInvalidUse,
    FacilityUnpowered,
    NoCertification,
    NotEnoughAmmoToRevive,
    UsingWarpGate,
    WarpGateNotOwnedByPlayersEmpire,
    PlayerBound,
    PlayerUnbound,
    OSMustBeDockedToMount,
    BuildingHasNoPowerToMount,
    AutoDrivingOutOfBuilding,
    DriverNowHasControl,
    AutorunEngage,
    AutorunDisengage,
};

struct HUDMessageRow {
    HUDMessage message;
    const char* key;
    // The key-map action whose key a hint names; -1 for a plain message.
    int32_t action;
    // The fade: a multiple of the default message time when not 0, else fadeSeconds.
    float defaultTimes;
    float fadeSeconds;
    uint32_t holdMilliseconds;
};

// Every row, in the order of the enumeration.
std::span<const HUDMessageRow> HUDMessageRows();
