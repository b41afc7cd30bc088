// The engine's addendum members: forwards to the addendum factory, which keeps the edits and writes them.
#include "game_engine/core/Engine3d.h"

#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/AddendumFactory.h"

// Carries edits and queries from engine callers to the single AddendumFactory, holding no state of
// its own. Every member fetches the factory again and tests it, so a call made while there is none
// is dropped rather than queued, and a query then gives false or null. Edits go in through the add
// and set members, can be read back through the getters, and reach storage through SaveAddendum.
bool Engine3d::AddAddendumEmbeddedEffect(InternedName assetName, InternedName effectName,
                                         const Vector3d& position, const EngineAngles& angles,
                                         const Vector3d& offset)
{
    AddendumFactory* addendum = AddendumFactory::Get();
    if (!addendum)
        return false;
    // The factory takes rotations as three integers in x, y, z order, so the angles are repacked
    // without conversion.
    const int32_t rotation[3] = {angles.x, angles.y, angles.z};
    return addendum->AddEffectInstance(assetName, effectName, position, rotation, offset);
}

bool Engine3d::AddAddendumBone(InternedName assetName, InternedName boneName, InternedName parentName,
                               const Vector3d& position, const EngineAngles& angles)
{
    if (AddendumFactory* addendum = AddendumFactory::Get()) {
        const int32_t rotation[3] = {angles.x, angles.y, angles.z};
        addendum->AddBone(assetName, boneName, parentName, position, rotation);
    }
    return false;
}

bool Engine3d::SetAddendumOutline(InternedName assetName, int32_t count, const Vector3d* points, float value)
{
    AddendumFactory* addendum = AddendumFactory::Get();
    return addendum && addendum->SetOutline(assetName, count, points, value);
}

// Without a factory the result is null and count and value keep what the caller had in them, so
// test the pointer first.
const Vector3d* Engine3d::GetAddendumOutline(InternedName assetName, int32_t& count, float& value)
{
    const AddendumFactory* addendum = AddendumFactory::Get();
    return addendum ? addendum->GetOutline(assetName, count, value) : nullptr;
}

void Engine3d::SetAddendumAlias(InternedName name, InternedName alias)
{
    if (AddendumFactory* addendum = AddendumFactory::Get())
        addendum->SetAlias(name, alias);
}

// False leaves alias untouched when there is no factory.
bool Engine3d::GetAddendumAlias(InternedName name, InternedName& alias)
{
    const AddendumFactory* addendum = AddendumFactory::Get();
    return addendum && addendum->GetAlias(name, alias);
}

bool Engine3d::FindAddendumValue(InternedName objectKey, int32_t index, float& value)
{
    const AddendumFactory* addendum = AddendumFactory::Get();
    return addendum && addendum->GetNudge(objectKey, index, value);
}

// Saving goes out under the factory's own kListName; callers cannot choose another name here.
bool Engine3d::SaveAddendum()
{
    AddendumFactory* addendum = AddendumFactory::Get();
    return addendum && addendum->Save(AddendumFactory::kListName);
}
