// The GL device's resources: buffers with a system-memory copy, textures, cube textures and surfaces.
#pragma once

#include "platform/gfx/GfxResource.h"
#include "platform/gfx/gl/GlHeaders.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace platform {

class GlDevice;

// How a pixel format is handed to GL; false when GL (or this GL) cannot hold the format.
struct GlPixelFormat {
    GLenum internalFormat = 0, format = 0, type = 0;
    bool compressed = false;
};
bool GlPixelFormatOf(Format format, bool s3tc, GlPixelFormat& out);

// What every resource of the GL device keeps: its device (null once the device is gone), pool and kind.
class GlResourceBase {
public:
    enum class Kind { VertexBuffer, IndexBuffer, Texture, CubeTexture, Surface, Program };

    GlResourceBase(GlDevice* device, Kind kind, Pool pool) : device_(device), kind_(kind), pool_(pool) {}
    virtual ~GlResourceBase() = default;
    // Deletes the GL objects; the device's context is current.
    virtual void DropGl() {}

    GlDevice* device_;
    Kind kind_;
    Pool pool_;
    bool implicit_ = false; // the back buffer and depth buffer belong to the device
    uint64_t textureBytes_ = 0;

protected:
    // Called from OnFinalRelease: frees GL objects and unregisters from the device.
    void Finish();
};

// A vertex or index buffer: a GL buffer object and the system-memory copy that locks hand out. A
// discarding lock orphans the GL storage on unlock, so draws still in flight keep their data.
class GlBufferCore : public GlResourceBase {
public:
    GlBufferCore(GlDevice* device, Kind kind, Pool pool, uint32_t bytes, uint32_t usage);
    GfxResult LockBytes(uint32_t offset, uint32_t size, void** out, uint32_t flags);
    GfxResult UnlockBytes();
    void DropGl() override;
    // Uploads the whole copy again (after the GL object was created or lost).
    void UploadAll();

    GLuint name_ = 0;
    std::vector<uint8_t> bytes_;
    uint32_t usage_;
    bool locked_ = false;
    uint32_t lockOffset_ = 0, lockSize_ = 0, lockFlags_ = 0;
    uint32_t maxIndex_ = 0; // largest index held, for index buffers
    uint32_t indexSize_ = 2;

private:
    void ScanIndices();
};

class GlVertexBuffer final : public VertexBuffer, public GlBufferCore {
public:
    static bool Accepts(Kind kind) { return kind == Kind::VertexBuffer; }
    GlVertexBuffer(GlDevice* device, uint32_t bytes, uint32_t usage, uint32_t fvf, Pool pool)
        : GlBufferCore(device, Kind::VertexBuffer, pool, bytes, usage), fvf_(fvf)
    {
    }
    GfxResult Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) override
    {
        return LockBytes(offset, size, out, flags);
    }
    GfxResult Unlock() override { return UnlockBytes(); }
    uint32_t Size() const override { return static_cast<uint32_t>(bytes_.size()); }
    uint32_t Usage() const override { return usage_; }
    uint32_t Fvf() const override { return fvf_; }
    Pool GetPool() const override { return pool_; }
    void OnFinalRelease() override { Finish(); }

private:
    uint32_t fvf_;
};

class GlIndexBuffer final : public IndexBuffer, public GlBufferCore {
public:
    static bool Accepts(Kind kind) { return kind == Kind::IndexBuffer; }
    GlIndexBuffer(GlDevice* device, uint32_t bytes, uint32_t usage, Format format, Pool pool)
        : GlBufferCore(device, Kind::IndexBuffer, pool, bytes, usage), format_(format)
    {
        indexSize_ = format == Format::Index32 ? 4 : 2;
    }
    GfxResult Lock(uint32_t offset, uint32_t size, void** out, uint32_t flags) override
    {
        return LockBytes(offset, size, out, flags);
    }
    GfxResult Unlock() override { return UnlockBytes(); }
    uint32_t Size() const override { return static_cast<uint32_t>(bytes_.size()); }
    uint32_t Usage() const override { return usage_; }
    Format GetFormat() const override { return format_; }
    Pool GetPool() const override { return pool_; }
    void OnFinalRelease() override { Finish(); }

private:
    Format format_;
};

class GlSurface;

// What plain and cube textures share: a GL texture, its levels and (except for render targets) a
// system-memory copy of every level, which locks hand out and unlocks upload.
class GlTextureCore : public GlResourceBase {
public:
    static bool Accepts(Kind kind) { return kind == Kind::Texture || kind == Kind::CubeTexture; }
    GlTextureCore(GlDevice* device, Kind kind, Pool pool) : GlResourceBase(device, kind, pool) {}

    struct Level {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> bytes;
        bool locked = false;
        uint32_t lockFlags = 0;
    };

    // Creates the GL texture with every level; false when GL refuses it.
    bool Create(uint32_t width, uint32_t height, uint32_t levels, uint32_t faces, Format format,
                uint32_t usage, const GlPixelFormat& gl);
    Level* Get(uint32_t face, uint32_t level);
    GfxResult Desc(uint32_t level, SurfaceDesc& out) const;
    GfxResult LockLevel(uint32_t face, uint32_t level, LockedRect& out, uint32_t flags);
    GfxResult UnlockLevel(uint32_t face, uint32_t level);
    GfxResult SurfaceOf(uint32_t face, uint32_t level, Surface** out);
    GLenum FaceTarget(uint32_t face) const;
    bool IsRenderTarget() const { return (usage_ & kUsageRenderTarget) != 0; }
    void DropGl() override;
    virtual GfxResource* AsResource() = 0;

    GLuint name_ = 0;
    GLenum target_ = GL_TEXTURE_2D;
    Format format_ = Format::Unknown;
    GlPixelFormat gl_;
    uint32_t usage_ = 0, levels_ = 0, faces_ = 1;
    std::vector<Level> data_;
    std::map<std::pair<uint32_t, uint32_t>, GlSurface*> surfaces_; // not holding references

private:
    void Upload(uint32_t face, uint32_t level);
};

class GlTexture final : public Texture, public GlTextureCore {
public:
    GlTexture(GlDevice* device, Pool pool) : GlTextureCore(device, Kind::Texture, pool) {}
    GfxResource* AsResource() override { return this; }
    uint32_t GetLevelCount() const override { return levels_; }
    GfxResult GetLevelDesc(uint32_t level, SurfaceDesc& out) const override { return Desc(level, out); }
    GfxResult GetSurfaceLevel(uint32_t level, Surface** out) override { return SurfaceOf(0, level, out); }
    GfxResult LockRect(uint32_t level, LockedRect& out, uint32_t flags) override
    {
        return LockLevel(0, level, out, flags);
    }
    GfxResult UnlockRect(uint32_t level) override { return UnlockLevel(0, level); }
    void OnFinalRelease() override { Finish(); }
};

class GlCubeTexture final : public CubeTexture, public GlTextureCore {
public:
    GlCubeTexture(GlDevice* device, Pool pool) : GlTextureCore(device, Kind::CubeTexture, pool) {}
    GfxResource* AsResource() override { return this; }
    uint32_t GetLevelCount() const override { return levels_; }
    GfxResult GetLevelDesc(uint32_t level, SurfaceDesc& out) const override { return Desc(level, out); }
    GfxResult GetCubeMapSurface(CubeFace face, uint32_t level, Surface** out) override
    {
        return SurfaceOf(static_cast<uint32_t>(face), level, out);
    }
    GfxResult LockRect(CubeFace face, uint32_t level, LockedRect& out, uint32_t flags) override
    {
        return LockLevel(static_cast<uint32_t>(face), level, out, flags);
    }
    GfxResult UnlockRect(CubeFace face, uint32_t level) override
    {
        return UnlockLevel(static_cast<uint32_t>(face), level);
    }
    void OnFinalRelease() override { Finish(); }
};

// A surface: a level of a texture (holding a reference to it), the device's back or depth buffer, or an
// image in system memory.
class GlSurface final : public Surface, public GlResourceBase {
public:
    static bool Accepts(Kind kind) { return kind == Kind::Surface; }
    // An image in system memory, or (with a GL texture or renderbuffer name) a device buffer.
    GlSurface(GlDevice* device, const SurfaceDesc& desc, GLuint texture, GLuint renderbuffer);
    // A level of a texture.
    GlSurface(GlDevice* device, GlTextureCore* parent, uint32_t face, uint32_t level);

    SurfaceDesc GetDesc() const override;
    GfxResult LockRect(LockedRect& out, uint32_t flags) override;
    GfxResult UnlockRect() override;
    void OnFinalRelease() override;
    void DropGl() override;

    // Attaches this surface as the colour (or depth) attachment of the bound draw framebuffer.
    void AttachColor() const;
    void AttachDepth() const;
    // System memory of an image surface (empty for others).
    std::vector<uint8_t>& Memory() { return memory_; }

    GlTextureCore* parent_ = nullptr;
    uint32_t face_ = 0, level_ = 0;
    GLuint texture_ = 0, renderbuffer_ = 0; // owned: the back buffer's texture, the depth renderbuffer

private:
    SurfaceDesc desc_;
    std::vector<uint8_t> memory_;
    bool locked_ = false;
    uint32_t lockFlags_ = 0;
};

} // namespace platform
