// Named masks of the bits in the client settings' flag words; every reader and writer of a bit uses these.
#pragma once

#include <cstdint>

// Each word belongs to the settings object; the meaning of a bit belongs to the subsystem that tests it.

// clientFlags: process-wide switches.
inline constexpr uint32_t kClientShowCollision = 0x2;
inline constexpr uint32_t kClientFocusLost = 0x4;
inline constexpr uint32_t kClientShowPhysics = 0x8;
inline constexpr uint32_t kClientMouseExclusive = 0x20; // set by the program entry after loading
inline constexpr uint32_t kClientShowSpherePack = 0x40;
inline constexpr uint32_t kClientScreenshotRequested = 0x80;
inline constexpr uint32_t kClientShowProjectiles = 0x200;
inline constexpr uint32_t kClientShowDamageRadius = 0x400;
inline constexpr uint32_t kClientIgnoreMouseButtons = 0x2000;
inline constexpr uint32_t kClientShowNetworkFirst = 0x10000;
inline constexpr uint32_t kClientShowNetworkSecond = 0x20000;
inline constexpr uint32_t kClientShowSkeleton = 0x40000;
inline constexpr uint32_t kClientDebugDisplays = 0x200000;
inline constexpr uint32_t kClientPlayMusic = 0x800000;
inline constexpr uint32_t kClientLogNetworkMessages = 0x4000000;

// displayFlags: display and frame-driver switches.
inline constexpr uint32_t kDisplayScreenCaptureHideUI = 0x2;
inline constexpr uint32_t kDisplayTrapOverflow = 0x10;
inline constexpr uint32_t kDisplayTrapUnderflow = 0x20;
inline constexpr uint32_t kDisplayTrapInvalid = 0x40;
inline constexpr uint32_t kDisplayTrapDivideByZero = 0x80;
inline constexpr uint32_t kDisplayTrapInexact = 0x100;
inline constexpr uint32_t kDisplayFpuTrapMask = 0x1F0;
inline constexpr uint32_t kDisplayChaseCamera = 0x400;
inline constexpr uint32_t kDisplayShowNetworkPredictFirst = 0x800;
inline constexpr uint32_t kDisplayShowNetworkPredictSecond = 0x1000;
inline constexpr uint32_t kDisplayShowVersion = 0x2000;

// diagnosticFlags: diagnostics and machine switches.
inline constexpr uint32_t kDiagnosticShowFootsteps = 0x8;
inline constexpr uint32_t kDiagnosticShowAudio = 0x10;
inline constexpr uint32_t kDiagnosticSoundDisabled = 0x40; // "disableaudio"; 2D samples stay silent
inline constexpr uint32_t kDiagnosticMachineClass2 = 0x100;
inline constexpr uint32_t kDiagnosticMachineClass3 = 0x200;
inline constexpr uint32_t kDiagnosticMachineClass4 = 0x400;
inline constexpr uint32_t kDiagnosticWorkingSetAnalysis = 0x800;
inline constexpr uint32_t kDiagnosticNoVehicleAnims = 0x1000;
inline constexpr uint32_t kDiagnosticMemoryMappedFiles = 0x2000;

// featureFlags: the first nine bits mirror engine render layers; the rest are feature switches.
inline constexpr uint32_t kFeatureSky = 0x1;
inline constexpr uint32_t kFeatureTerrain = 0x2;
inline constexpr uint32_t kFeatureStaticObjects = 0x4;
inline constexpr uint32_t kFeatureDynamicObjects = 0x8;
inline constexpr uint32_t kFeatureEffects = 0x10;
inline constexpr uint32_t kFeatureWater = 0x20;
inline constexpr uint32_t kFeatureDetailWeb = 0x40;
inline constexpr uint32_t kFeatureDetailFlora = 0x80;
inline constexpr uint32_t kFeatureUserInterface = 0x100;
inline constexpr uint32_t kFeatureLayerMask = 0x1FF;
inline constexpr uint32_t kFeatureMapView = 0x200;
inline constexpr uint32_t kFeatureTraining = 0x800; // the current map is a training map
inline constexpr uint32_t kFeatureHelpHints = 0x1000; // "use_help"
inline constexpr uint32_t kFeatureVsync = 0x2000;
inline constexpr uint32_t kFeatureTripleBuffer = 0x4000;
inline constexpr uint32_t kFeatureDxt1 = 0x8000;
inline constexpr uint32_t kFeatureDxt5 = 0x10000;
inline constexpr uint32_t kFeatureWarpgateEffect = 0x20000;
inline constexpr uint32_t kFeatureUberMesh = 0x40000; // "uber.ubr" is present
// At construction: every layer, 0x400 (another subsystem's switch) and the help hints.
inline constexpr uint32_t kFeatureDefault = 0x15FF;

// renderFlags: switches of the world's drawing.
inline constexpr uint32_t kRenderFlag4096 = 0x40;              // the renderer's flag 4096
inline constexpr uint32_t kRenderRebuildTriangleWeb = 0x8000; // cleared by the triangle web once rebuilt

// weatherFlags.
inline constexpr uint32_t kWeatherParticles = 0x1;
inline constexpr uint32_t kWeatherClouds = 0x2;

// The full-resolution word: one bit per texture group (the bit of the group's texture pack).
inline constexpr uint32_t kFullResWeapons = 0x4;
inline constexpr uint32_t kFullResVehicles = 0x8;
inline constexpr uint32_t kFullResObjects = 0x10;
inline constexpr uint32_t kFullResSoldiers = 0x20;
inline constexpr uint32_t kFullResBuildingTextures = 0x40;
inline constexpr uint32_t kFullResBuildingLightmaps = 0x80;
inline constexpr uint32_t kFullResFlora = 0x100;
inline constexpr uint32_t kFullResRocks = 0x200;
inline constexpr uint32_t kFullResEffects = 0x400;
inline constexpr uint32_t kFullResSamples = 0x800;
inline constexpr uint32_t kFullResLoose = 0x1000;
inline constexpr uint32_t kFullResBridges = 0x4000;
inline constexpr uint32_t kFullResMap = 0x8000;
inline constexpr uint32_t kFullResGroupMask = 0xDFFC;
inline constexpr uint32_t kFullResBackgroundThread = 0x40000000;

// Render-layer bits of the engine, which the feature bits above mirror.
inline constexpr uint32_t kRenderLayerSky = 1;
inline constexpr uint32_t kRenderLayerTerrain = 2;
inline constexpr uint32_t kRenderLayerStaticObjects = 4;
inline constexpr uint32_t kRenderLayerDynamicObjects = 8;
inline constexpr uint32_t kRenderLayerEffects = 16;
inline constexpr uint32_t kRenderLayerWater = 32;
inline constexpr uint32_t kRenderLayerDetailWeb = 64;
inline constexpr uint32_t kRenderLayerDetailFlora = 128;
inline constexpr uint32_t kRenderLayerDecals = 256;
inline constexpr uint32_t kRenderLayerShadows = 512;
inline constexpr uint32_t kRenderLayerUI = 1024;
