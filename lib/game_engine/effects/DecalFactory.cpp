// The decal keyword list, the placement of marks at hits, and the pool of live decals drawn each frame.
#include "game_engine/effects/DecalFactory.h"

#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/EngineCommandParser.h"
#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/effects/Decal.h"
#include "game_engine/effects/DecalMaterial.h"
#include "game_engine/effects/DecalPackage.h"
#include "game_engine/effects/EffectFactory.h"
#include "game_engine/effects/SurfaceTypeProvider.h"
#include "game_engine/mesh/MeshSequenceFactory.h"
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/RaytraceTask.h"
#include "utils/LeadingNumber.h"

#include <cctype>
#include <strings.h>

namespace {

// Squared distances: a hit merges with a decal up to 4 units from its last splat.
constexpr float kMergeDistanceSquared = 16.0f;
// A decal weakened below 90 takes no more splats, so a mark that is fading away is not revived by
// a hit nearby.
constexpr float kMergeStrength = 90.0f;
constexpr float kSoldierEffectDistanceSquared = 16.0f;

// The result slot a decal uses: sphere packs, then water, objects and terrain; null when none was hit.
const RaytraceResultSlot* DecalSlot(const RaytraceTask& hit)
{
    // The order of the tests is the priority: a hit on both water and terrain marks the water.
    if (hit.resultKinds & kResultSpherePackSlot)
        return &hit.results[RaytraceTask::kSpherePackSlot];
    if (hit.resultKinds & kResultWater)
        return &hit.results[RaytraceTask::kWaterSlot];
    if (hit.resultKinds & kResultObjects)
        return &hit.results[RaytraceTask::kObjectsSlot];
    if (hit.resultKinds & kResultTerrain)
        return &hit.results[RaytraceTask::kTerrainSlot];
    return nullptr;
}

Vector3d PlaneNormal(const Vector3d& c0, const Vector3d& c1, const Vector3d& c2)
{
    // Two edges in winding order give the direction; a triangle without area gives a zero vector,
    // which PlaceDecal can still combine with the direction back along the ray.
    const Vector3d n = Cross(c1 - c0, c2 - c1);
    const float length = n.Length();
    return length < 1e-6f ? Vector3d{} : n.Scaled(1.0f / length);
}

Vector3d Transformed(const Matrix* transform, const Vector3d& p)
{
    // Null counts as the identity, so a hit without transforms passes through unchanged.
    if (!transform)
        return p;
    Vector3d out;
    transform->TransformPoint(p, out);
    return out;
}

// The sequence a hit record names precisely: its handle, else its unique id; null for a world hit.
MeshSequence* HitSequence(const RaytraceTask& hit)
{
    // The type is checked before the cast, because the handle's object is untyped and may belong
    // to another kind.
    if (hit.hitInstance && hit.hitInstance->type == EHT_MESH_SEQUENCE && hit.hitInstance->object)
        return static_cast<MeshSequence*>(hit.hitInstance->object);
    if (hit.hitSequence != 0)
        if (MeshSequenceFactory* sequences = MeshSequenceFactory::Get())
            return sequences->FindMeshSequence(hit.hitSequence);
    return nullptr;
}

// Hexadecimal digits of either case up to the first other character; higher digits shift out.
uint32_t ParseHexColour(const char* text)
{
    uint32_t value = 0;
    for (; *text && std::isxdigit(static_cast<unsigned char>(*text)); ++text) {
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
        // Each digit moves the value up four bits: "1F" gives 1 and then 16 + 15 = 31.
        value = value << 4 | uint32_t(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    return value;
}

} // namespace

DecalFactory::DecalFactory()
{
    // The pool is set up only when the memory manager already exists.
    if (MyMem::Get())
        m_pool.Init(kPoolSize);
}

DecalFactory::~DecalFactory()
{
    // The decals are reached through the pool's references, so they must go before the pool does.
    DeleteAll();
    m_pool.Destroy();
}

void DecalFactory::RegisterKeywords()
{
    // The tokens are added once, however often the list is loaded.
    if (m_keywordsRegistered)
        return;
    m_keywordsRegistered = true;
    // A name's position is its id, so this order must match the constants that Execute switches
    // on; a new keyword needs both.
    static const char* const kNames[] = {
        "decal_begin",      "decal_exclude",     "decal_include",      "decal_material",
        "decal_cell",       "decal_size",        "decal_width_height", "decal_random_orientation",
        "decal_hit_behind", "decal_range",       "decal_spacing",      "decal_effect",
        "decal_fade",       "decal_color",       "decal_keep",         "decal_framerate",
        "decal_freeze",     "decal_normal_only", "decal_infinite",     "decal_end"};
    for (int id = 0; id < int(sizeof(kNames) / sizeof(kNames[0])); ++id)
        AddToken(kNames[id], id);
}

bool DecalFactory::LoadList()
{
    EngineCommandParser* parser = EngineCommandParser::Get();
    if (!parser)
        return false;
    // The names must be known before the parser reads the list, as they are what routes its lines
    // to Execute.
    RegisterKeywords();
    return parser->ExecuteFileAs(this, kListName);
}

bool DecalFactory::Execute(int id, int argc, const char* const* argv)
{
    // Handled before the check for an open package, because this is the keyword that opens one.
    if (id == kBegin) {
        if (argc != 2)
            return true;
        // A name defined again keeps its package object, while its exclusions and materials start
        // empty, so the later definition does not add to the earlier one.
        auto& package = m_packages[InternedName(argv[1])];
        if (!package) {
            package = std::make_unique<DecalPackage>(InternedName(argv[1]));
        } else {
            package->current = nullptr;
            package->excludedTypes.clear();
            package->materials.clear();
        }
        m_current = package.get();
        return true;
    }
    DecalPackage* package = m_current;
    // Keywords outside a begin and end pair are skipped without failing the list.
    if (!package)
        return true;
    // Null until the first decal_material. The first switch holds the keywords that need only a
    // package, the second those that change the latest material.
    DecalMaterial* material = package->current;
    // Keywords with arguments take exactly this many tokens; the flag keywords take any.
    auto takes = [&](int count) { return argc == count; };
    switch (id) {
    case kExclude:
        for (int i = 1; i < argc; ++i)
            package->excludedTypes.push_back(GetSurfaceTypeByName(argv[i]));
        return true;
    case kMaterial: {
        if (argc < 2)
            return true;
        // Each such line starts a new material, and the keywords after it apply to that one until
        // the next. Only the texture names are kept for now; decal_end looks them up.
        auto created = std::make_unique<DecalMaterial>();
        for (int i = 1; i < argc; ++i)
            created->textureNames.emplace_back(argv[i]);
        if (strcasecmp(argv[1], "none") == 0)
            created->flags |= DecalMaterial::kNone;
        package->current = created.get();
        package->materials.push_back(std::move(created));
        return true;
    }
    case kHitBehind:
        package->hitBehind = true;
        return true;
    // Textures are looked up here for the whole package. The lists are cleared first so that a
    // second pass does not double them, and closing the package makes later keywords do nothing
    // until the next decal_begin.
    case kEnd:
        if (MaterialFactory* materials = MaterialFactory::Get())
            for (const auto& each : package->materials) {
                each->textures.clear();
                for (InternedName name : each->textureNames)
                    each->textures.push_back(materials->GetMaterial(name));
            }
        package->current = nullptr;
        m_current = nullptr;
        return true;
    default:
        break;
    }
    // Material keywords ahead of the first decal_material have nothing to act on and are skipped.
    if (!material)
        return true;
    switch (id) {
    case kInclude:
        if (argc < 2)
            return true;
        for (int i = 1; i < argc; ++i)
            material->includedTypes.push_back(GetSurfaceTypeByName(argv[i]));
        // The flag marks that the material has a list of its own, set even when several lines add
        // to it.
        material->flags |= DecalMaterial::kIncludeList;
        return true;
    case kCell:
        if (takes(2)) {
            const int32_t cells = ParseLeadingInt(argv[1]);
            // Any other number leaves the whole texture as the mark.
            if (cells == 4)
                material->flags |= DecalMaterial::kFourCells;
            else if (cells == 16)
                material->flags |= DecalMaterial::kSixteenCells;
        }
        return true;
    case kSize:
        if (takes(2))
            material->size.Parse(argv[1]);
        return true;
    case kWidthHeight:
        if (takes(3)) {
            material->width.Parse(argv[1]);
            material->height.Parse(argv[2]);
            // With this flag AddSplat takes the width and height and ignores the single size.
            material->flags |= DecalMaterial::kSizeGiven;
        }
        return true;
    case kRandomOrientation:
        material->flags |= DecalMaterial::kRandomOrientation;
        return true;
    case kRange:
        if (takes(2)) {
            const float d = static_cast<float>(ParseLeadingDouble(argv[1]));
            // A range of 200 is stored as 40000, which spares a square root in the range tests,
            // and as 0.005, which scales the fade with distance.
            material->rangeSquared = d * d;
            material->reciprocalRange = d != 0.0f ? 1.0f / d : 0.0f;
        }
        return true;
    case kSpacing:
        if (takes(2)) {
            const float d = static_cast<float>(ParseLeadingDouble(argv[1]));
            // Stored squared to compare directly with DistanceSquared: a spacing of 2 becomes 4.
            material->spacingSquared = d * d;
        }
        return true;
    case kEffect:
        // The flag is set only when the effect is found, so an unknown name leaves the material
        // without one.
        if (takes(2))
            if (EffectFactory* effects = EffectFactory::Get())
                if (Effector* effect =
                        effects->FindEffector(InternedName(argv[1]), EffectFactory::kFiniteOnly, nullptr)) {
                    material->effect = effect;
                    material->flags |= DecalMaterial::kHasEffect;
                }
        return true;
    case kFade:
        if (takes(2)) {
            material->fadeTime = static_cast<float>(ParseLeadingDouble(argv[1]));
            // The flag also keeps PlaceDecal from merging hits into such decals.
            material->flags |= DecalMaterial::kFades;
        }
        return true;
    case kColour:
        if (takes(2)) {
            // The digits run alpha, red, green, blue. "80FF0000" is red with alpha 128/255, about
            // 0.5, while "FF0000" has no alpha digits and gets alpha 0.
            const uint32_t argb = ParseHexColour(argv[1]);
            material->colour[0] = float((argb >> 16) & 0xFF) / 255.0f;
            material->colour[1] = float((argb >> 8) & 0xFF) / 255.0f;
            material->colour[2] = float(argb & 0xFF) / 255.0f;
            material->colour[3] = float(argb >> 24) / 255.0f;
        }
        return true;
    case kKeep:
        material->flags |= DecalMaterial::kKeep;
        return true;
    case kFrameRate:
        if (takes(2)) {
            material->frameRate.Parse(argv[1]);
            // Giving a rate is what makes the texture play; without this keyword an animated
            // texture does not advance by the decal's clock.
            material->flags |= DecalMaterial::kAnimated;
        }
        return true;
    case kFreeze:
        material->flags |= DecalMaterial::kFreeze;
        return true;
    case kNormalOnly:
        material->flags |= DecalMaterial::kNormalOnly;
        return true;
    case kInfinite:
        material->flags |= DecalMaterial::kInfinite;
        return true;
    default:
        return true;
    }
}

DecalPackage* DecalFactory::GetPackage(InternedName name)
{
    // A search rather than the index operator, so asking for an unknown name does not create an
    // empty entry.
    const auto found = m_packages.find(name);
    return found == m_packages.end() ? nullptr : found->second.get();
}

bool DecalFactory::PlaceDecalByName(InternedName name, RaytraceTask* hit)
{
    DecalPackage* package = GetPackage(name);
    if (!package || !hit)
        return false;
    // No direction comes with a name, so an effect of the material is started with zero angles.
    const int32_t angles[3] = {0, 0, 0};
    return PlaceDecal(package, hit, hit->hitPoint, angles);
}

bool DecalFactory::PlaceDecal(DecalPackage* package, RaytraceTask* hit, const Vector3d& hitPoint,
                              const int32_t angles[3])
{
    // False means that no mark was made or extended; an effect may have been started all the same.
    if (!package || !hit)
        return false;
    const RaytraceResultSlot* slot = DecalSlot(*hit);
    if (!slot)
        return false;

    // 1-4. The surface type, the package's exclusions, soldiers and vehicles, and the material.
    const EngineHandle* handle = slot->hitMaterial;
    const Material* surface =
        handle && handle->type == EHT_MATERIAL ? static_cast<Material*>(handle->object) : nullptr;
    // A surface without a material has type 0. Terrain is only a general answer, and the provider
    // narrows it down by position when there is one.
    int32_t type = surface ? surface->GetSurfaceType() : 0;
    if (type == kTerrain)
        type = GetSurfaceType(slot->hitPoint);
    // The exclusions see the type of the surface itself, before the step below replaces it for
    // soldiers and vehicles.
    if (package->Excludes(type))
        return false;
    // The soldier type on a surface with no hit object is taken to be a vehicle, so the order of
    // these two tests matters.
    if (hit->hitObject)
        type = kSoldier;
    else if (type == kSoldier)
        type = kVehicle;
    DecalMaterial* material = package->FindMaterial(type);
    if (!material)
        return false;

    // 5. Range from the camera.
    RenderCore* core = RenderCore::Get();
    const Vector3d eye = core ? core->GetCameraOrigin() : Vector3d{};
    // Too far away means neither effect nor mark. Without a renderer the distance is measured from
    // the world's origin.
    if (eye.DistanceSquared(slot->hitPoint) > material->rangeSquared)
        return false;

    // 6. The effect fires whether or not a mark follows.
    if ((material->flags & DecalMaterial::kHasEffect) && material->effect) {
        if (EffectFactory* effects = EffectFactory::Get())
            effects->ExecuteEffector(material->effect, hitPoint, angles, nullptr, 0, hit, false);
        // For a soldier the mark is dropped when the given point lies more than 4 units from the
        // slot's own hit point.
        if (type == kSoldier && hitPoint.DistanceSquared(slot->hitPoint) > kSoldierEffectDistanceSquared)
            return false;
    }

    // 7. Marks at all.
    if ((material->flags & DecalMaterial::kNone) || m_mode == 0)
        return false;

    // 8. The facing: half-way between the surface and the way back to the shooter, unless surface only.
    Vector3d corners[3];
    // The instance's transform is applied first and the model's second, the same order in which
    // Decal::PieceFor combines them, so the normal belongs to the surface as it stands in the
    // world.
    for (int i = 0; i < 3; ++i)
        corners[i] =
            Transformed(slot->hitTransform, Transformed(slot->hitInstanceTransform, slot->hitTriangle[i]));
    Vector3d normal = PlaneNormal(corners[0], corners[1], corners[2]);
    if (!(material->flags & DecalMaterial::kNormalOnly)) {
        Vector3d back = hit->start - hit->end;
        back.NormalizeOrOnes();
        // Ground with normal (0,0,1) hit at a level angle from the x side, with back = (1,0,0),
        // gives (0.5,0,0.5) and, at unit length, about (0.71,0,0.71).
        normal = (normal + back).Scaled(0.5f);
        normal.NormalizeOrOnes();
    }

    // 9. A strong decal of the same material close by takes the hit as one more splat.
    MeshSequence* sequence = HitSequence(*hit);
    // Fading decals are left out, since another splat would restart the one timer that all marks
    // of the decal share.
    if (!(material->flags & DecalMaterial::kFades)) {
        // The comparison is made in the sequence's root space, where stored marks keep their place
        // while the sequence moves. A world hit uses the point as it is.
        const Vector3d local = sequence ? sequence->WorldToRoot(hitPoint) : hitPoint;
        const int32_t count = m_pool.GetInUse();
        m_pool.BeginWalk();
        for (int32_t i = 0; i < count; ++i) {
            DecalReference* reference = m_pool.GetNext();
            Decal* decal = reference ? reference->decal : nullptr;
            // The sequence must match as well; otherwise a point in one sequence's space would be
            // compared with a point in another's.
            if (!decal || decal->GetSequence() != sequence || decal->GetMaterial() != material ||
                decal->GetStrength() < kMergeStrength ||
                decal->GetLocalCentre().DistanceSquared(local) > kMergeDistanceSquared)
                continue;
            // A hit too close to an existing splat is dropped altogether and makes no new decal
            // either: with a spacing of 2, a splat 1.5 away gives 2.25 < 4.
            for (const Vector3d& splat : decal->GetSplats())
                if (splat.DistanceSquared(local) < material->spacingSquared)
                    return false;
            decal->AddSplat(hitPoint, normal);
            return true;
        }
    }

    // 10. A new decal.
    DecalReference* reference = m_pool.Acquire();
    // With no free reference the new mark is given up; no older decal is removed to make room.
    if (!reference)
        return false;
    // The reference owns the decal and Free deletes it. The sequence only lists it, so it has to
    // be told before a decal goes.
    reference->decal = new Decal(package, material, hitPoint, normal, sequence);
    if (sequence)
        sequence->AddDecal(reference->decal);
    return true;
}

DecalReference* DecalFactory::FindReference(Decal* decal)
{
    // The pool has a single walk position, which this search restarts, so it must not run inside
    // another walk of the pool.
    const int32_t count = m_pool.GetInUse();
    m_pool.BeginWalk();
    for (int32_t i = 0; i < count; ++i)
        if (DecalReference* reference = m_pool.GetNext(); reference && reference->decal == decal)
            return reference;
    return nullptr;
}

void DecalFactory::Free(DecalReference* reference)
{
    // Detaching the decal from its sequence is left to the caller. The pointer is cleared before
    // the entry goes back, so no reference in the pool leads to a deleted decal.
    delete reference->decal;
    reference->decal = nullptr;
    m_pool.Release(reference);
}

// For a sequence that is giving up its decals. A null decal, or one the pool does not hold, is
// ignored.
void DecalFactory::ReleaseDecal(Decal* decal)
{
    // The sequence is walking its own list: it is not touched here.
    if (DecalReference* reference = decal ? FindReference(decal) : nullptr)
        Free(reference);
}

void DecalFactory::FadeOutDecal(Decal* decal, float value)
{
    // This only lowers the strength; the decal leaves the pool later, when Draw has faded it to 0
    // and returns false.
    if (decal)
        decal->ReduceStrength(value);
}

void DecalFactory::DeleteAll()
{
    // The count is read once, so releasing entries during the walk does not shorten the loop.
    const int32_t count = m_pool.GetInUse();
    m_pool.BeginWalk();
    for (int32_t i = 0; i < count; ++i) {
        DecalReference* reference = m_pool.GetNext();
        if (!reference)
            break;
        if (Decal* decal = reference->decal) {
            // The sequence drops its pointer while the decal still exists; after Free it would be
            // left with a dead one.
            if (MeshSequence* sequence = decal->GetSequence())
                sequence->RemoveDecal(decal);
            Free(reference);
        }
    }
}

void DecalFactory::ClearAllDecals()
{
    // Entries are emptied before the pool is set up anew, since their decals could not be reached
    // afterwards.
    DeleteAll();
    if (MyMem::Get())
        m_pool.Init(kPoolSize);
}

void DecalFactory::RenderDecals(float frameTime)
{
    // In mode 0 no decal is drawn, so none ages or expires either.
    if (m_mode == 0 || m_pool.GetInUse() == 0)
        return;
    RenderCore* core = RenderCore::Get();
    // The shared states are pushed once round all decals; with m_setShaderColour each decal pushes
    // its own block on top and pops it again.
    if (core)
        core->PushRenderState(Decal::kRenderSetMask, Decal::kRenderClearMask, 0xFFFFFF, 1024.0f, 16, 0.1f,
                              0.9f, 0xFFFFFFFFu, 0, 5, 6);
    const int32_t count = m_pool.GetInUse();
    m_pool.BeginWalk();
    for (int32_t i = 0; i < count; ++i) {
        DecalReference* reference = m_pool.GetNext();
        if (!reference)
            break;
        Decal* decal = reference->decal;
        // Draw both draws and decides: true keeps the decal, and only false goes on to the removal
        // below.
        if (!decal || decal->Draw(frameTime, m_setShaderColour))
            continue;
        if (MeshSequence* sequence = decal->GetSequence())
            sequence->RemoveDecal(decal);
        Free(reference);
    }
    if (core) {
        // The pieces leave their own world transforms behind, so the identity is restored for
        // whatever is drawn next.
        core->PopRenderState();
        core->SetWorldTransform(nullptr);
    }
}

const InternedName* DecalFactory::GetPackageNames(int32_t& count)
{
    // The list is rebuilt on each call, so a pointer from an earlier call must not be used any
    // more.
    m_names.clear();
    for (const auto& [name, package] : m_packages)
        m_names.push_back(name);
    count = static_cast<int32_t>(m_names.size());
    // One empty name follows the last as an end mark; it is not part of the count.
    m_names.emplace_back();
    return m_names.data();
}

int32_t DecalFactory::GetSurfaceType(const Vector3d& point)
{
    // Without a provider all ground stays plain terrain.
    return m_surfaceTypes ? m_surfaceTypes->GetSurfaceType(point) : kTerrain;
}

bool DecalFactory::FadeDecalsNear(InternedName texture, InternedName otherTexture, const Vector3d& point,
                                  float radius, float amount)
{
    ForEachDecal([&](Decal& decal) {
        const Material* drawn = decal.GetTexture();
        // Either name is enough, and a decal without a texture is passed over.
        if (!drawn || (drawn->name != texture && drawn->name != otherTexture))
            return;
        // The distance is taken to the latest splat in world space, and a decal exactly at the
        // radius is left alone.
        if (decal.GetCentre().DistanceSquared(point) < radius * radius)
            decal.ReduceStrength(amount);
    });
    return true;
}

bool DecalFactory::RemoveDecalsNear(InternedName package, const Vector3d& point)
{
    // Decals are only marked here and go at their next draw, so the walk is not disturbed. The
    // result tells whether one of this package lay within 1 unit.
    bool marked = false;
    ForEachDecal([&](Decal& decal) {
        if (decal.GetPackage() && decal.GetPackage()->name == package &&
            decal.GetCentre().DistanceSquared(point) < 1.0f) {
            decal.MarkForRemoval();
            marked = true;
        }
    });
    return marked;
}
