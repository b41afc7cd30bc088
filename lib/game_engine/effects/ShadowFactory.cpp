// The shadow keyword list, the coarse tables, and the per-frame queues of projected shadows and silhouettes.
#include "game_engine/effects/ShadowFactory.h"

#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/effects/Shadow.h"
#include "game_engine/effects/ShadowPackage.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/TextureFactory.h"
#include "utils/LeadingNumber.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns the shadow list into packages and coarse tables, makes shadows from those packages, and
// draws them in two passes. Shadows queue themselves as they update; RenderShadows draws and
// empties that queue, noting the ones that use the shared texture in a second queue.
// RenderSilhouettes then draws their casters into that texture, so a shadow is projected with
// whatever the texture held before this pass. The registered manager and the shared texture are
// globals of this file, reached through static methods.
ShadowFactory* g_factory = nullptr;
Texture* g_sharedTexture = nullptr;

} // namespace

ShadowFactory::ShadowFactory() = default;

ShadowFactory::~ShadowFactory()
{
    // The shared texture belongs to the texture factory, which goes with the same engine.
    if (g_factory == this || !g_factory)
        g_sharedTexture = nullptr;
}

void ShadowFactory::RegisterKeywords()
{
    // The list can be loaded more than once, but the tokens are added only the first time.
    if (m_keywordsRegistered)
        return;
    m_keywordsRegistered = true;
    // A name's position is its token id, so the order must match the Keyword enum: "shadow_range"
    // is at index 7, the value of kRange. A keyword added to one must go in the same place in the
    // other.
    static const char* const kNames[] = {"shadow_begin",
                                         "shadow_end",
                                         "shadow_material",
                                         "shadow_scale",
                                         "shadow_terrain",
                                         "shadow_objects",
                                         "shadow_outside",
                                         "shadow_range",
                                         "shadow_bound",
                                         "shadow_oriented",
                                         "shadow_offset_rotation",
                                         "shadow_render_to_texture",
                                         "coarse",
                                         "all_coarse",
                                         "no_coarse"};
    for (int id = 0; id < int(sizeof(kNames) / sizeof(kNames[0])); ++id)
        AddToken(kNames[id], id);
}

bool ShadowFactory::LoadList()
{
    EngineCommandParser* parser = EngineCommandParser::Get();
    if (!parser)
        return false;
    RegisterKeywords();
    return parser->ExecuteFileAs(this, kListName);
}

// Handles one line of the list, where argc counts the keyword itself, so a keyword with one value
// has argc 2. A line with the wrong number of values changes nothing, and the result is true
// either way.
bool ShadowFactory::Execute(int id, int argc, const char* const* argv)
{
    auto number = [&](int i) { return static_cast<float>(ParseLeadingDouble(argv[i])); };
    switch (id) {
    case kBegin:
        if (argc == 2) {
            auto& package = m_packages[InternedName(argv[1])];
            // A name seen again keeps its package object, since existing shadows point to it. Only
            // the flags restart from zero; material, range, boxes and the rest keep their values
            // until a line changes them. Existing shadows hold their own copies of flags, range
            // and rotation, but read the boxes, the bound and the light offset through the
            // package.
            if (!package)
                package = std::make_unique<ShadowPackage>(InternedName(argv[1]));
            else
                package->flags = 0;
            m_current = package.get();
        }
        return true;
    case kEnd:
        m_current = nullptr;
        return true;
    case kCoarse:
        if (argc == 3)
            m_coarse[InternedName(argv[1])] = InternedName(argv[2]);
        return true;
    case kAllCoarse:
        if (argc == 3)
            m_allCoarse[InternedName(argv[1])] = InternedName(argv[2]);
        return true;
    case kNoCoarse:
        if (argc == 3)
            m_noCoarse[InternedName(argv[1])] = InternedName(argv[2]);
        return true;
    default:
        break;
    }
    ShadowPackage* package = m_current;
    // Package keywords outside a begin and end pair have nothing to act on and are ignored.
    if (!package)
        return true;
    switch (id) {
    case kMaterial:
        if (argc == 2)
            package->materialName = InternedName(argv[1]);
        break;
    case kScale:
        if (argc == 2)
            package->SetScale(number(1));
        break;
    case kTerrain:
        package->flags |= ShadowPackage::kTerrain;
        break;
    case kObjects:
        package->flags |= ShadowPackage::kObjects;
        break;
    case kOutside:
        package->flags |= ShadowPackage::kOutside;
        break;
    case kRange:
        if (argc == 2)
            package->range = number(1);
        break;
    case kBound:
        // The values are the half width, a height limit and the distance the object may move
        // before a new gather. Taking the minimum and maximum against kDeepest keeps the box the
        // right way up even for a limit below -300. Values 4, 2 and 0.5 give a box from (-4, -4,
        // -300) to (4, 4, 2) and a squared bound of 0.25, the same as the defaults.
        if (argc == 4) {
            const float a = std::fabs(number(1));
            const float b = number(2);
            const float c = number(3);
            for (AABB* box : {&package->terrainBox, &package->objectsBox}) {
                box->minimum = {-a, -a, std::min(b, ShadowPackage::kDeepest)};
                box->maximum = {a, a, std::max(b, ShadowPackage::kDeepest)};
            }
            package->boundRangeSquared = c * c;
        }
        break;
    case kOriented:
        package->flags |= ShadowPackage::kOriented;
        break;
    case kOffsetRotation:
        // Converts whole degrees to engine angle units: 90 gives 4096, and 1 gives 45 because the
        // fraction is cut off. The product is formed in 64 bits so that large inputs do not
        // overflow before the division.
        if (argc == 2)
            package->offsetRotation = static_cast<int32_t>(int64_t(ParseLeadingInt(argv[1])) * 16384 / 360);
        break;
    case kRenderToTexture:
        package->flags |= ShadowPackage::kRenderToTexture;
        break;
    default:
        break;
    }
    return true;
}

ShadowPackage* ShadowFactory::GetPackage(InternedName name) const
{
    const auto found = m_packages.find(name);
    return found == m_packages.end() ? nullptr : found->second.get();
}

// The "coarse" table wins when both name the system. When neither does, companion and all are left
// as the caller set them.
bool ShadowFactory::FindCoarseCompanion(InternedName system, InternedName& companion, bool& all) const
{
    if (const auto found = m_coarse.find(system); found != m_coarse.end()) {
        companion = found->second;
        all = false;
        return true;
    }
    if (const auto found = m_allCoarse.find(system); found != m_allCoarse.end()) {
        companion = found->second;
        all = true;
        return true;
    }
    return false;
}

// Only the key matters here; the second name on a "no_coarse" line is stored but not consulted.
bool ShadowFactory::IsNoCoarse(InternedName system) const
{
    return m_noCoarse.count(system) != 0;
}

// A null sequence or a mesh without a package gives null. The shadow comes from plain new, and
// ReleaseShadow is its matching delete.
Shadow* ShadowFactory::CreateShadow(MeshSequence* sequence)
{
    ShadowPackage* package = sequence ? GetPackage(sequence->GetName()) : nullptr;
    return package ? new Shadow(sequence, package) : nullptr;
}

void ShadowFactory::ReleaseShadow(Shadow* shadow)
{
    if (!shadow)
        return;
    // Entries are set to null instead of being removed, so the counts and the order of the others
    // stay as they are; both render loops skip null entries.
    std::replace(m_queue, m_queue + m_queued, shadow, static_cast<Shadow*>(nullptr));
    std::replace(m_silhouetteQueue, m_silhouetteQueue + m_silhouettes, shadow, static_cast<Shadow*>(nullptr));
    delete shadow;
}

void ShadowFactory::QueueShadow(Shadow* shadow)
{
    if (m_queued < kQueueSize)
        m_queue[m_queued++] = shadow;
}

bool ShadowFactory::RenderShadows()
{
    if (m_queued == 0 || !m_enabled)
        return false;
    RenderCore* core = RenderCore::Get();
    // The world transform and render state are set once around the whole batch, and the push here
    // is paired with the pop after the loop.
    if (core) {
        core->SetWorldTransform(nullptr);
        core->PushRenderState(0x0C, 0x1012, 0xFFFFFF, 1024.0f, 16, 0.1f, 0.9f, 0xFFFFFFFFu, 0, 5, 6);
    }
    bool drawn = false;
    for (int32_t i = 0; i < m_queued; ++i) {
        Shadow* shadow = m_queue[i];
        if (!shadow)
            continue;
        // Only render-to-texture shadows, and only in that mode, project the shared silhouette texture.
        const bool silhouette =
            (shadow->GetFlags() & ShadowPackage::kRenderToTexture) && m_mode == kRenderToTextureMode;
        // The texture is created by the first shadow that needs it. If that does not succeed,
        // shared stays false, the shadow draws with its own texture, and the next one tries again.
        if (silhouette && !g_sharedTexture)
            if (TextureFactory* textures = TextureFactory::Get())
                g_sharedTexture = textures->CreateDynamicTexture(kSharedTextureFormat, true);
        const bool shared = silhouette && g_sharedTexture;
        if (shared && m_silhouettes < kQueueSize)
            m_silhouetteQueue[m_silhouettes++] = shadow;
        shadow->Draw(shared);
        drawn = true;
    }
    if (core) {
        core->PopRenderState();
        core->SetWorldTransform(nullptr);
    }
    // Queueing lasts for one pass, so a shadow must be queued again by its next update to be drawn
    // again.
    m_queued = 0;
    return drawn;
}

void ShadowFactory::RenderSilhouettes()
{
    if (m_silhouettes == 0)
        return;
    // Looked up on first use and kept; while it is still null, each later call with silhouettes
    // waiting looks again.
    if (!m_blackShadow)
        if (MaterialFactory* materials = MaterialFactory::Get())
            m_blackShadow = materials->GetMaterial(InternedName("black_shadow"));
    for (int32_t i = 0; i < m_silhouettes; ++i) {
        Shadow* shadow = m_silhouetteQueue[i];
        // The entry is null when its shadow was released after being queued.
        if (shadow && shadow->GetSequence() && g_sharedTexture)
            shadow->GetSequence()->RenderShadowCaster(g_sharedTexture, m_blackShadow,
                                                      shadow->GetPackage()->lightOffset);
    }
    m_silhouettes = 0;
}

Texture* ShadowFactory::GetSharedTexture()
{
    return g_sharedTexture;
}

ShadowFactory* ShadowFactory::Get()
{
    return g_factory;
}

// Ownership does not change hands: the previous manager is neither freed nor altered, so a caller
// can put it back later.
ShadowFactory* ShadowFactory::Install(ShadowFactory* factory)
{
    ShadowFactory* previous = g_factory;
    g_factory = factory;
    return previous;
}

// Without a memory manager, or when the allocation gives null, the current registration is left
// alone and null is returned.
ShadowFactory* ShadowFactory::Create()
{
    MyMem* memory = MyMem::Get();
    ShadowFactory* factory = memory ? memory->New<ShadowFactory>() : nullptr;
    if (factory)
        Install(factory);
    return factory;
}
