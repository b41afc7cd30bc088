// Device resources: the reference-counted base and the surface, texture, buffer and program interfaces.
#pragma once

#include "platform/gfx/GfxTypes.h"

#include <cstdint>
#include <vector>

namespace platform {

// Every device resource is created with one reference held by its creator. AddRef takes another, Release
// gives one back and destroys the resource when none is left. Calls that hand out an existing resource
// (GetSurfaceLevel, GetRenderTarget and the like) add a reference that the caller releases.
class GfxResource {
public:
    GfxResource(const GfxResource&) = delete;
    GfxResource& operator=(const GfxResource&) = delete;

    uint32_t AddRef() { return ++refs_; }
    // Returns the references left; 0 means the resource is gone.
    uint32_t Release();
    uint32_t RefCount() const { return refs_; }

protected:
    GfxResource() = default;
    virtual ~GfxResource() = default;
    // Runs once, when the last reference is released, before the resource is destroyed.
    virtual void OnFinalRelease() {}

private:
    uint32_t refs_ = 1;
};

// One two-dimensional image: a level of a texture or cube face, a render target, a depth buffer or an
// image in system memory.
class Surface : public GfxResource {
public:
    virtual SurfaceDesc GetDesc() const = 0;
    // Locks the whole surface; the rectangle's pitch is the byte distance between rows (rows of 4x4
    // blocks for compressed formats).
    virtual GfxResult LockRect(LockedRect& out, uint32_t flags) = 0;
    virtual GfxResult UnlockRect() = 0;
};

// What plain and cube textures share: a level count and per-level descriptions.
class BaseTexture : public GfxResource {
public:
    virtual bool IsCube() const = 0;
    virtual uint32_t GetLevelCount() const = 0;
    virtual GfxResult GetLevelDesc(uint32_t level, SurfaceDesc& out) const = 0;
};

class Texture : public BaseTexture {
public:
    bool IsCube() const override { return false; }
    virtual GfxResult GetSurfaceLevel(uint32_t level, Surface** out) = 0;
    virtual GfxResult LockRect(uint32_t level, LockedRect& out, uint32_t flags) = 0;
    virtual GfxResult UnlockRect(uint32_t level) = 0;
};

class CubeTexture : public BaseTexture {
public:
    bool IsCube() const override { return true; }
    virtual GfxResult GetCubeMapSurface(CubeFace face, uint32_t level, Surface** out) = 0;
    virtual GfxResult LockRect(CubeFace face, uint32_t level, LockedRect& out, uint32_t flags) = 0;
    virtual GfxResult UnlockRect(CubeFace face, uint32_t level) = 0;
};

class VertexBuffer : public GfxResource {
public:
    // Locks `size` bytes from `offset`; size 0 means to the end of the buffer.
    virtual GfxResult Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) = 0;
    virtual GfxResult Unlock() = 0;
    virtual uint32_t Size() const = 0;
    virtual uint32_t Usage() const = 0;
    virtual uint32_t Fvf() const = 0;
    virtual Pool GetPool() const = 0;
};

class IndexBuffer : public GfxResource {
public:
    // Locks `size` bytes from `offset`; size 0 means to the end of the buffer.
    virtual GfxResult Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) = 0;
    virtual GfxResult Unlock() = 0;
    virtual uint32_t Size() const = 0;
    virtual uint32_t Usage() const = 0;
    virtual Format GetFormat() const = 0; // Index16 or Index32
    virtual Pool GetPool() const = 0;
};

// A compiled vertex or pixel program with the parameters it declares, in declaration order.
class Program : public GfxResource {
public:
    virtual ProgramStage Stage() const = 0;
    virtual const std::vector<ProgramParameter>& Parameters() const = 0;
};

} // namespace platform
