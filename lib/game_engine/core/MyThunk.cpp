// The thin engine calls: screen quads clipped and queued per material, lines, projection, materials,
// textures, sphere-pack moves and handle data.
#include "game_engine/core/MyThunk.h"

#include "game_engine/anim/MeshSequence.h"
#include "game_engine/core/Matrix.h"

#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/ScreenPipeline.h"
#include "game_engine/render/ScreenPolygonClip.h"
#include "game_engine/render/TextureFactory.h"
#include "game_engine/spatial/SpherePack.h"

#include <cassert>

namespace {

// The cast relies on the handle being non-null and of material type; the assert tests this only in
// builds without NDEBUG.
Material* MaterialOf(EngineHandle* handle)
{
    assert(handle != nullptr && handle->type == EHT_MATERIAL);
    return static_cast<Material*>(handle->object);
}

MeshSequence* SequenceOf(EngineHandle* handle)
{
    assert(handle != nullptr && handle->type == EHT_MESH_SEQUENCE);
    return static_cast<MeshSequence*>(handle->object);
}

// The bone's matrix, or null for an index outside the skeleton.
const Matrix* BoneMatrixOf(EngineHandle* sequence, int32_t bone)
{
    MeshSequence* mesh = SequenceOf(sequence);
    // With 20 bones, indices 0 to 19 pass, while -1 and 20 give null, which the three bone getters
    // turn into false.
    if (bone < 0 || bone >= mesh->GetBoneCount())
        return nullptr;
    // Called for its effect, with the result dropped: it brings stale bone matrices up to date, so
    // it must come before the matrix is read.
    mesh->GetBoneTransform();
    return mesh->GetBoneMatrix(bone);
}

} // namespace

float MyThunk::GetEngineTime()
{
    RenderCore* renderer = RenderCore::Get();
    return renderer ? renderer->GetEngineTime() : 0.0f;
}

void MyThunk::DrawScreenQuad(EngineHandle* material, const ScreenVertex& first, const ScreenVertex& second,
                             const ScreenVertex& third, const ScreenVertex& fourth, bool clip)
{
    ScreenPipeline* pipeline = ScreenPipeline::Get();
    if (pipeline == nullptr)
        return;
    const ScreenVertex quad[4] = {first, second, third, fourth};
    if (!clip) {
        // The unclipped path needs no clip rectangle and queues the four corners exactly as given.
        pipeline->AddPolygon(MaterialOf(material), quad, 4);
        return;
    }
    ScreenClipRect rect;
    if (RenderCore* renderer = RenderCore::Get())
        renderer->GetScreenClipRect(rect.top, rect.bottom, rect.left, rect.right);
    // Each of the rectangle's four edges can add at most one corner to a convex polygon, so a
    // convex quad can grow from 4 vertices to 8.
    ScreenVertex clipped[kMaxClippedVertices];
    const int count = ClipScreenPolygon(quad, 4, rect, clipped);
    // Fewer than three vertices enclose no area, so a quad wholly outside the rectangle queues
    // nothing.
    if (count >= 3)
        pipeline->AddPolygon(MaterialOf(material), clipped, count);
}

bool MyThunk::IsPointOnScreen(const Vector3d& point)
{
    RenderCore* renderer = RenderCore::Get();
    return renderer && renderer->IsPointOnScreen(point);
}

void MyThunk::DrawScreenQuadRotated(EngineHandle* material, const ScreenVertex& first,
                                    const ScreenVertex& second, const ScreenVertex& third,
                                    const ScreenVertex& fourth, bool clip)
{
    // Corners given as top left, top right, bottom left, bottom right go on as top left, bottom
    // left, bottom right, top right. The split into (1, 2, 3) and (1, 3, 4) then covers the whole
    // quad; in strip order the outline would cross itself.
    DrawScreenQuad(material, first, third, fourth, second, clip);
}

int32_t MyThunk::DrawScreenLineStrip(int32_t count, const ScreenVertex* vertices)
{
    RenderCore* renderer = RenderCore::Get();
    if (renderer == nullptr)
        return 0;
    // A non-zero answer means the lines were skipped; 0 comes back both after drawing and when
    // there is no renderer.
    if (renderer->screenDrawSuppressed != 0)
        return renderer->screenDrawSuppressed;
    renderer->DrawScreenLines(count, vertices);
    return 0;
}

float MyThunk::ProjectPoint(const Vector3d& point, ProjectedPoint& out, bool& onScreen)
{
    RenderCore* renderer = RenderCore::Get();
    if (renderer == nullptr) {
        // Without a renderer only onScreen and the result are set; out keeps the caller's
        // contents.
        onScreen = false;
        return 0.0f;
    }
    return renderer->ProjectToScreen(point, out, onScreen);
}

void MyThunk::RenderScreenPipelines()
{
    if (RenderCore* renderer = RenderCore::Get())
        renderer->RenderPipelines();
}

EngineHandle* MyThunk::GetMaterial(InternedName name)
{
    MaterialFactory* materials = MaterialFactory::Get();
    Material* material = materials ? materials->GetMaterial(name) : nullptr;
    // Null stands for a missing factory as well as for a name that yields no material, so the
    // caller cannot tell the two apart.
    return material ? material->GetHandle() : nullptr;
}

bool MyThunk::GetMaterialSize(EngineHandle* material, int32_t stage, int32_t& width, int32_t& height)
{
    return MaterialOf(material)->GetMaterialSize(stage, width, height);
}

bool MyThunk::TextureExists(const char* name)
{
    TextureFactory* textures = TextureFactory::Get();
    return textures && textures->TextureExists(name);
}

void MyThunk::GetTextureFileFormat(const char* name, uint8_t& format)
{
    // Clearing first makes 0 the answer when there is no texture factory too.
    format = 0;
    if (TextureFactory* textures = TextureFactory::Get())
        format = static_cast<uint8_t>(textures->GetTextureFileType(name));
}

int32_t MyThunk::GetSurfaceType(EngineHandle* material)
{
    return MaterialOf(material)->GetSurfaceType();
}

void* MyThunk::GetHandleObjectData(EngineHandle* handle)
{
    // No type is checked, so this works for a handle of any kind, but the handle itself must not
    // be null.
    return handle->object;
}

void MyThunk::GetCameraPosition(Vector3d& out)
{
    // Without a renderer out is left as it was, so the caller should give it a usable value
    // beforehand.
    if (RenderCore* renderer = RenderCore::Get())
        out = renderer->GetCameraOrigin();
}

bool MyThunk::SetRot(EngineHandle* sequence, int32_t bone, EngineAngle x, EngineAngle y, EngineAngle z)
{
    MeshSequence* mesh = SequenceOf(sequence);
    // Only bone 0 is refused on an attached sequence; its other bones can still be rotated.
    if (bone == 0 && mesh->GetParent() != nullptr)
        return false;
    mesh->SetRot(bone, x, y, z);
    return true;
}

bool MyThunk::SetPos(EngineHandle* sequence, int32_t bone, const Vector3d& position)
{
    MeshSequence* mesh = SequenceOf(sequence);
    // The parent places an attached root, so a position set here is refused, while bones above 0
    // are still moved.
    if (bone == 0 && mesh->GetParent() != nullptr)
        return false;
    mesh->SetPos(bone, position);
    return true;
}

void MyThunk::MoveSpherePack(EngineHandle* spherePack, const Vector3d& position)
{
    assert(spherePack != nullptr && spherePack->type == EHT_SPHERE_PACK);
    static_cast<SpherePack*>(spherePack->object)->SetPosition(position);
}

bool MyThunk::GetBonePos(EngineHandle* sequence, int32_t bone, Vector3d& out)
{
    const Matrix* matrix = BoneMatrixOf(sequence, bone);
    if (matrix == nullptr)
        return false;
    // The fourth row of the matrix holds the translation, which is the bone's world position.
    out = {matrix->m[3][0], matrix->m[3][1], matrix->m[3][2]};
    return true;
}

bool MyThunk::GetBoneRot(EngineHandle* sequence, int32_t bone, int32_t out[3])
{
    const Matrix* matrix = BoneMatrixOf(sequence, bone);
    // Returning before out is written keeps the caller's angles intact for a bad index.
    if (matrix == nullptr)
        return false;
    matrix->GetAngles(out[0], out[1], out[2]);
    return true;
}

bool MyThunk::GetBoneQuat(EngineHandle* sequence, int32_t bone, Quaternion& out)
{
    const Matrix* matrix = BoneMatrixOf(sequence, bone);
    if (matrix == nullptr)
        return false;
    matrix->GetQuaternion(out);
    return true;
}

intptr_t MyThunk::GetObjectField(EngineHandle* handle)
{
    // The same address that GetHandleObjectData returns, as an integer; the object's own contents
    // are not read.
    return reinterpret_cast<intptr_t>(handle->object);
}
