// The engine's switches and settings: the renderer's debug flags and option bits, screen drawing, sphere
// classification, the interface's trace switches, the clock, the mesh and mesh-sequence settings, the ray
// queues and the leaf record lookup.
#include "game_engine/core/Engine3d.h"

#include "game_engine/core/EngineResultLists.h"
#include "game_engine/core/RenderFlagSwitch.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/MeshFactory.h"
#include "game_engine/mesh/MeshSequenceFactory.h"
#include "game_engine/render/DynamicLightFactory.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/LeafNode.h"
#include "game_engine/spatial/LeafNodeExtra.h"
#include "game_engine/spatial/MeshSystemAABB.h"
#include "game_engine/spatial/QuadTree.h"
#include "game_engine/spatial/RaytraceFactory.h"
#include "game_engine/spatial/Universe.h"

#include <cstdio>

namespace {

// Forwards static engine calls to the singletons that hold the settings: renderer, mesh factories,
// ray queues and universe. They are looked up again on each call, and where one is missing the
// write is skipped or a neutral value comes back. Renderer bits live in two words: renderFlags,
// switched through SwitchRenderFlags, and passFlags, switched here. Several setters return a fixed
// value or their own argument, so their result is no sign that a singleton took the setting.
void SwitchOptionBits(uint32_t bits, bool on)
{
    RenderCore* core = RenderCore::Get();
    if (!core)
        return;
    if (on)
        core->passFlags |= bits;
    else
        core->passFlags &= ~bits;
}

// Mask bits 1, 2 and 4 stand for option bits 0x4, 0x8 and 0x10.
uint32_t OptionBitsOfMask(uint32_t mask)
{
    // Mask 5 gives 0x4 | 0x10 = 0x14. Mask bits above 4 are dropped, so mask 8 gives 0 and the
    // switch then changes nothing.
    return ((mask & 1) ? 0x4u : 0u) | ((mask & 2) ? 0x8u : 0u) | ((mask & 4) ? 0x10u : 0u);
}

// Zero also stands for a missing ray factory, so callers cannot tell that case from an empty
// queue.
int32_t PendingRays(int32_t priority)
{
    const RaytraceFactory* rays = RaytraceFactory::Get();
    return rays ? rays->GetPending(priority) : 0;
}

} // namespace

uint32_t Engine3d::GetDebugFlags()
{
    const RenderCore* core = RenderCore::Get();
    return core ? core->renderFlags : 0;
}

void Engine3d::SetDebugFlags(uint32_t)
{
    // The renderer takes its flags only bit by bit, through the members below.
}

bool Engine3d::SetDebugFlag262144(bool on)
{
    SwitchRenderFlags(RenderCore::kDepthTestedWires, on);
    return true;
}

// The argument is inverted: true turns bit 0x80000 (524288) off and false turns it on.
bool Engine3d::ClearDebugFlag524288(bool clear)
{
    SwitchRenderFlags(0x80000, !clear);
    return true;
}

// Inverted as well, but the result is the bit's own mask, the same whichever way the bit went.
uint32_t Engine3d::ClearDebugFlag8388608(bool clear)
{
    SwitchRenderFlags(0x800000, !clear);
    return 0x800000;
}

uint32_t Engine3d::ClearDebugFlag16777216(bool clear)
{
    SwitchRenderFlags(0x1000000, !clear);
    return 0x1000000;
}

uint32_t Engine3d::ClearDebugFlag33554432(bool clear)
{
    SwitchRenderFlags(0x2000000, !clear);
    return 0x2000000;
}

uint32_t Engine3d::ClearDebugFlag67108864(bool clear)
{
    SwitchRenderFlags(0x4000000, !clear);
    return 0x4000000;
}

// Not inverted, unlike the four members before it: true sets the bit.
uint32_t Engine3d::SetDebugFlag134217728(bool on)
{
    SwitchRenderFlags(0x8000000, on);
    return 0x8000000;
}

// Goes through GetDebugFlags, so it reads false without a renderer.
bool Engine3d::GetDebugFlag8()
{
    return (GetDebugFlags() & 0x8) != 0;
}

void Engine3d::SetRenderOption1(bool on)
{
    SwitchOptionBits(0x1, on);
}

void Engine3d::SetRenderOption2(bool on)
{
    SwitchOptionBits(0x2, on);
}

// Only adds options: mask 3 sets 0x4 and 0x8 and leaves 0x10 as it was. Replacing the whole set
// also takes a call to ClearRenderOptions.
void Engine3d::SetRenderOptions(uint32_t mask)
{
    SwitchOptionBits(OptionBitsOfMask(mask), true);
}

// Even mask 7 clears no more than 0x1C, so the bits of SetRenderOption1 and SetRenderOption2 are
// out of reach here.
void Engine3d::ClearRenderOptions(uint32_t mask)
{
    SwitchOptionBits(OptionBitsOfMask(mask), false);
}

bool Engine3d::TestRenderOptions(uint32_t mask)
{
    const RenderCore* core = RenderCore::Get();
    const uint32_t options = core ? core->passFlags : 0;
    // The highest of the three mask bits that is set decides alone, since each later test
    // overwrites the result: mask 3 against options 0x4 gives false.
    bool result = (mask & 1) && (options & 0x4);
    if (mask & 2)
        result = (options & 0x8) != 0;
    if (mask & 4)
        result = (options & 0x10) != 0;
    return result;
}

// The renderer keeps the opposite sense, a suppression field, so enabled stores 0.
void Engine3d::SetScreenDrawEnabled(bool enabled)
{
    if (RenderCore* core = RenderCore::Get())
        core->screenDrawSuppressed = enabled ? 0 : 1;
}

// A camera strictly inside the sphere gives 2 without a frustum test; comparing squares spares the
// square root. Otherwise the bounding cube is tested: centre (0, 0, 0) with radius 5 becomes the
// corners (-5, -5, -5) and (5, 5, 5). The cube is larger than the sphere, so near its corners the
// answer can count space the sphere does not reach.
int Engine3d::ClassifySphere(const Vector3d& centre, float radius)
{
    if (const RenderCore* core = RenderCore::Get())
        if (core->GetCameraOrigin().DistanceSquared(centre) < radius * radius)
            return 2;
    return FrustumTestBox({centre.x - radius, centre.y - radius, centre.z - radius},
                          {centre.x + radius, centre.y + radius, centre.z + radius});
}

// Merges into the switches already on, but returns just the bits passed in; GetTraceSwitches gives
// the full set.
uint32_t Engine3d::SetTraceSwitches(uint32_t bits)
{
    EngineResults().traceSwitches |= bits;
    return bits;
}

// The result is the complement of the argument, not the switches left on: 0x1 returns 0xFFFFFFFE.
uint32_t Engine3d::ClearTraceSwitches(uint32_t bits)
{
    EngineResults().traceSwitches &= ~bits;
    return ~bits;
}

uint32_t Engine3d::GetTraceSwitches()
{
    return EngineResults().traceSwitches;
}

// One shared bit is enough; a mask of 0 is false.
bool Engine3d::TestTraceSwitches(uint32_t mask)
{
    return (EngineResults().traceSwitches & mask) != 0;
}

float Engine3d::GetEngineTime()
{
    const RenderCore* core = RenderCore::Get();
    return core ? core->GetEngineTime() : 0.0f;
}

int32_t Engine3d::TakeEngineErrorCount()
{
    return 0; // nothing in the engine counts its errors
}

// The limits belong to the class, not to one tree, and are passed on unchecked.
bool Engine3d::SetMeshTreeLimits(int32_t minEntries, int32_t maxDepth, float minExtent)
{
    MeshSystemAABB::SetBuildLimits(minEntries, maxDepth, minExtent);
    return true;
}

int32_t Engine3d::SetMeshSequenceDetail(int32_t levelFloor, uint8_t skinnedDetail)
{
    if (MeshSequenceFactory* factory = MeshSequenceFactory::Get())
        factory->SetMinimumLevel(levelFloor, skinnedDetail);
    return levelFloor;
}

// Any non-zero byte switches it on; the byte itself is returned, not reduced to 0 or 1.
uint8_t Engine3d::SetDistantAnimationStepping(uint8_t on)
{
    if (MeshSequenceFactory* factory = MeshSequenceFactory::Get())
        factory->SetFarAnimationSwitch(on != 0);
    return on;
}

void Engine3d::SetMeshNameRulesDisabled(uint8_t disabled)
{
    if (MeshFactory* factory = MeshFactory::Get())
        factory->mode = disabled;
}

bool Engine3d::PrintMeshSequences()
{
    if (const MeshSequenceFactory* factory = MeshSequenceFactory::Get()) {
        for (const auto& [guid, sequence] : factory->Sequences())
            std::printf("%p\n", static_cast<const void*>(sequence));
        // Pushes the lines out at once, since stdout may be buffered.
        std::fflush(stdout);
    }
    return true;
}

DynamicLightFactory* Engine3d::GetDynamicLightFactory()
{
    return DynamicLightFactory::Get();
}

// The braces fill the settings by position: three queue sizes first, then three per-frame counts.
// Swapping the groups would still compile.
int32_t Engine3d::ResetRaytraceQueues(int32_t firstSize, int32_t secondSize, int32_t thirdSize,
                                      int32_t firstPerFrame, int32_t secondPerFrame, int32_t thirdPerFrame)
{
    if (RaytraceFactory* rays = RaytraceFactory::Get())
        rays->Rebuild({firstSize, secondSize, thirdSize, firstPerFrame, secondPerFrame, thirdPerFrame});
    return thirdSize;
}

int32_t Engine3d::GetFirstQueueRaytraces()
{
    return PendingRays(RaytraceFactory::kHigh);
}

int32_t Engine3d::GetSecondQueueRaytraces()
{
    return PendingRays(RaytraceFactory::kNormal);
}

int32_t Engine3d::GetThirdQueueRaytraces()
{
    return PendingRays(RaytraceFactory::kLow);
}

int32_t Engine3d::GetRaytracesPerFrame()
{
    const RaytraceFactory* rays = RaytraceFactory::Get();
    return rays ? rays->GetRaytracesPerFrame() : 0;
}

void Engine3d::SetRaytracesPerFrame(int32_t perFrame)
{
    if (RaytraceFactory* rays = RaytraceFactory::Get())
        rays->SetRaytracesPerFrame(perFrame);
}

// A null result leaves regionName untouched, and so does a leaf whose region has no name. The
// pointer leads into the leaf itself: the caller does not own it and must not use it after the
// leaf is gone.
LeafNodeExtra* Engine3d::LocateLeafNodeExtra(InternedName& regionName, const Vector3d& point)
{
    const Universe* universe = Universe::Get();
    QuadTree* objects = universe ? universe->GetObjectsQuadTree() : nullptr;
    if (!objects)
        return nullptr;
    // Locating makes the region found the current one, whose name GetPortalRegion gives.
    LeafNode* leaf = objects->LocatePortal(point);
    if (!leaf)
        return nullptr;
    if (const char* name = GetPortalRegion(leaf->GetHandle()))
        regionName = InternedName(name);
    return &leaf->GetExtra();
}
