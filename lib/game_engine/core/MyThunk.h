// The table of thin engine calls handed to game code: screen quads and line strips, projection, materials and
// textures, bones of mesh sequences and sphere-pack moves.
#pragma once

#include "game_engine/core/EngineAngle.h"
#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/render/ScreenVertex.h"
#include "utils/InternedName.h"

#include <cstdint>

struct ProjectedPoint;
struct Quaternion;

// Made once at engine start-up (Engine3d's construction). Unlike Engine3d's members these calls check no
// handle: game code that holds a handle past its object's release reaches freed memory. Debug builds assert
// the handle's type. The operations are virtual in table order, so a test can record what game code draws.
class MyThunk : public EngineSingleton<MyThunk> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Mythunk;

    MyThunk() = default;
    virtual ~MyThunk() = default;

    // The renderer's engine time in seconds.
    virtual float GetEngineTime();
    // Queues a quad in the material's screen batch as the triangles (1, 2, 3) and (1, 3, 4). With clip the
    // quad is first clipped to the screen clip rectangle and queued as a fan; wholly outside, nothing.
    virtual void DrawScreenQuad(EngineHandle* material, const ScreenVertex& first, const ScreenVertex& second,
                                const ScreenVertex& third, const ScreenVertex& fourth, bool clip);
    virtual bool IsPointOnScreen(const Vector3d& point);
    // DrawScreenQuad with the corners taken in the order first, third, fourth, second: the UI library's
    // strip order (top left, top right, bottom left, bottom right) becomes a ring.
    virtual void DrawScreenQuadRotated(EngineHandle* material, const ScreenVertex& first,
                                       const ScreenVertex& second, const ScreenVertex& third,
                                       const ScreenVertex& fourth, bool clip);
    // count - 1 connected lines, untextured; while screen drawing is suppressed, draws nothing and answers
    // the suppression value (else 0).
    virtual int32_t DrawScreenLineStrip(int32_t count, const ScreenVertex* vertices);
    // 1 / w of the projected point (1e6 when w is within 1e-6 of 0); the screen record and whether the point
    // lands on screen go to the outputs.
    virtual float ProjectPoint(const Vector3d& point, ProjectedPoint& out, bool& onScreen);
    // The sprite pipeline, then the screen pipeline, under their two-dimensional render state.
    virtual void RenderScreenPipelines();
    // The handle of the material of that name, or null.
    virtual EngineHandle* GetMaterial(InternedName name);
    // The size of the material's texture on a stage; true.
    virtual bool GetMaterialSize(EngineHandle* material, int32_t stage, int32_t& width, int32_t& height);
    // Known to the texture factory, or "<name>.dds" is an entry of a registered texture pack.
    virtual bool TextureExists(const char* name);
    // The format code of "<name>.dds", 0 when it cannot be read; format is cleared first.
    virtual void GetTextureFileFormat(const char* name, uint8_t& format);
    virtual int32_t GetSurfaceType(EngineHandle* material);
    // The address of the object the handle points to.
    virtual void* GetHandleObjectData(EngineHandle* handle);
    virtual void GetCameraPosition(Vector3d& out);
    // A bone's rotation (bone 0 the root). The root of a sequence attached to a parent belongs to the parent:
    // then nothing happens and the answer is false; otherwise true.
    virtual bool SetRot(EngineHandle* sequence, int32_t bone, EngineAngle x, EngineAngle y, EngineAngle z);
    // A bone's position, under the same rule for the root of an attached sequence.
    virtual bool SetPos(EngineHandle* sequence, int32_t bone, const Vector3d& position);
    // Moves the sphere pack; the same position twice, bit for bit, does the work once.
    virtual void MoveSpherePack(EngineHandle* spherePack, const Vector3d& position);
    // The bone's world position, rotation as engine angles, or rotation as a quaternion, from its matrix
    // (brought up to date first when stale). False, with out untouched, for an index outside 0..count - 1.
    virtual bool GetBonePos(EngineHandle* sequence, int32_t bone, Vector3d& out);
    virtual bool GetBoneRot(EngineHandle* sequence, int32_t bone, int32_t out[3]);
    virtual bool GetBoneQuat(EngineHandle* sequence, int32_t bone, Quaternion& out);
    // A pointer-sized value of the object the handle points to: its address.
    virtual intptr_t GetObjectField(EngineHandle* handle);
};
