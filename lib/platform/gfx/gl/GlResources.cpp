// Buffers, textures and surfaces of the GL device: system-memory copies behind locks, uploads on unlock.
#include "platform/gfx/gl/GlResources.h"

#include "platform/gfx/FormatInfo.h"
#include "platform/gfx/gl/GlDevice.h"

#include <algorithm>
#include <cstring>

namespace platform {

// Gives the texture's internal format and the layout of the pixels in system memory. For the DXT
// formats out is filled even when s3tc is false, so the result has to be checked before out is
// used.
bool GlPixelFormatOf(Format format, bool s3tc, GlPixelFormat& out)
{
    switch (format) {
    // The 32-bit word has alpha in its top byte, so little-endian memory holds blue, green, red,
    // alpha, which is GL_BGRA by bytes.
    case Format::A8R8G8B8:
        out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, false};
        return true;
    // Same bytes as A8R8G8B8, but the internal format has no alpha: the fourth byte is ignored and
    // sampling gives alpha 1.
    case Format::X8R8G8B8:
        out = {GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, false};
        return true;
    case Format::R8G8B8:
        out = {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, false};
        return true;
    case Format::R5G6B5:
        out = {GL_RGB8, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false};
        return true;
    case Format::X1R5G5B5:
        out = {GL_RGB8, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false};
        return true;
    // The REV type puts the first component, blue, in the lowest five bits and alpha in the top
    // bit.
    case Format::A1R5G5B5:
        out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, false};
        return true;
    case Format::A4R4G4B4:
        out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, false};
        return true;
    // Compressed uploads name only the internal format, so the pixel format and type stay 0.
    case Format::Dxt1:
        out = {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, true};
        return s3tc;
    // Both have the same block layout and differ only in whether the colours are premultiplied by
    // alpha, which GL does not need to know. Dxt4 and Dxt5 pair up the same way.
    case Format::Dxt2:
    case Format::Dxt3:
        out = {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, true};
        return s3tc;
    case Format::Dxt4:
    case Format::Dxt5:
        out = {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, true};
        return s3tc;
    default:
        return false;
    }
}

// The context has to be current before DropGl deletes GL names, and the resource stays registered
// until they are gone. Without a device it does nothing.
void GlResourceBase::Finish()
{
    if (!device_)
        return;
    device_->MakeCurrent();
    DropGl();
    device_->Forget(this);
}

// Only the zeroed system copy exists at first; the GL buffer is made by the first UploadAll.
GlBufferCore::GlBufferCore(GlDevice* device, Kind kind, Pool pool, uint32_t bytes, uint32_t usage)
    : GlResourceBase(device, kind, pool), bytes_(bytes, 0), usage_(usage)
{
}

// Sends the whole system copy, making the GL buffer if there is none. The context must be current.
void GlBufferCore::UploadAll()
{
    const GLenum target = kind_ == Kind::IndexBuffer ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    if (!name_)
        glGenBuffers(1, &name_);
    glBindBuffer(target, name_);
    // The bind above changed GL's state behind the device's record; an index buffer even replaces
    // the element buffer of the bound vertex array. Without this a draw could skip a bind it
    // needs.
    if (device_)
        device_->ForgetVertexBindings();
    glBufferData(target, static_cast<GLsizeiptr>(bytes_.size()), bytes_.data(),
                 (usage_ & kUsageDynamic) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    if (kind_ == Kind::IndexBuffer)
        ScanIndices();
}

// Hands out a pointer into the system copy, one lock at a time. The offset is tested first so that
// the subtraction cannot wrap: in 100 bytes, offset 90 with size 20 is refused because only 10 are
// left.
GfxResult GlBufferCore::LockBytes(uint32_t offset, uint32_t size, void** out, uint32_t flags)
{
    if (!out || locked_ || offset > bytes_.size() || size > bytes_.size() - offset)
        return kGfxInvalidCall;
    locked_ = true;
    lockOffset_ = offset;
    // Size 0 means up to the end: offset 40 in 100 bytes locks 60.
    lockSize_ = size ? size : static_cast<uint32_t>(bytes_.size()) - offset;
    lockFlags_ = flags;
    *out = bytes_.data() + offset;
    return kGfxOk;
}

GfxResult GlBufferCore::UnlockBytes()
{
    if (!locked_)
        return kGfxInvalidCall;
    locked_ = false;
    if ((lockFlags_ & kLockReadOnly) || !device_)
        return kGfxOk;
    device_->MakeCurrent();
    const GLenum target = kind_ == Kind::IndexBuffer ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER;
    // Without a GL buffer yet, the whole copy goes up even if only a part was locked.
    if ((lockFlags_ & kLockDiscard) || !name_) {
        // New storage for the whole buffer: GL keeps the old one for draws that still read it.
        UploadAll();
    } else {
        glBindBuffer(target, name_);
        device_->ForgetVertexBindings();
        glBufferSubData(target, lockOffset_, lockSize_, bytes_.data() + lockOffset_);
        // The scan covers the whole buffer, not just the locked range, because overwriting the old
        // largest index can lower the maximum.
        if (kind_ == Kind::IndexBuffer)
            ScanIndices();
    }
    return kGfxOk;
}

// Finds the largest index in the system copy, 0 for an empty buffer. Leftover bytes too few for an
// index are ignored: 7 bytes of 2-byte indices count as 3.
void GlBufferCore::ScanIndices()
{
    maxIndex_ = 0;
    const size_t count = bytes_.size() / indexSize_;
    for (size_t i = 0; i < count; ++i) {
        uint32_t index = 0;
        // Copies into a zeroed 32-bit value, so on a little-endian machine the 2-byte index 05 00
        // reads as 5.
        std::memcpy(&index, &bytes_[i * indexSize_], indexSize_);
        maxIndex_ = std::max(maxIndex_, index);
    }
}

void GlBufferCore::DropGl()
{
    if (name_)
        glDeleteBuffers(1, &name_);
    // GL may give the deleted name to a new buffer, which the device would then take for the one
    // already bound.
    if (device_)
        device_->ForgetVertexBindings();
    name_ = 0;
}

// Allocates each level of each face, zero-filled unless it is a render target, and returns false
// if GL reported an error. Needs a current context and at least one level, and leaves the new
// texture bound.
bool GlTextureCore::Create(uint32_t width, uint32_t height, uint32_t levels, uint32_t faces, Format format,
                           uint32_t usage, const GlPixelFormat& gl)
{
    format_ = format;
    usage_ = usage;
    levels_ = levels;
    faces_ = faces;
    gl_ = gl;
    target_ = faces == 1 ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP;
    // Levels lie together by face: with 3 levels, face 2 level 1 is entry 2 * 3 + 1 = 7.
    data_.resize(size_t(levels) * faces);
    glGenTextures(1, &name_);
    glBindTexture(target_, name_);
    // Makes GL read rows without padding. With its default of 4, a row of five 3-byte pixels would
    // be taken as 16 bytes instead of 15.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // GL otherwise expects the chain to go down to 1x1 and treats a shorter one as incomplete when
    // sampled with mipmaps.
    glTexParameteri(target_, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
    // Clears older errors so that the check at the end reports only those of the uploads below.
    while (glGetError() != GL_NO_ERROR) {
    }
    for (uint32_t f = 0; f < faces; ++f)
        for (uint32_t l = 0; l < levels; ++l) {
            Level& level = data_[size_t(f) * levels + l];
            level.width = MipDimension(width, l);
            level.height = MipDimension(height, l);
            const size_t bytes = size_t(LevelBytes(format, level.width, level.height));
            textureBytes_ += bytes;
            // Render targets live in GL only; other textures keep their copy for locks and resets.
            if (!IsRenderTarget())
                level.bytes.assign(bytes, 0);
            if (gl.compressed)
                glCompressedTexImage2D(FaceTarget(f), static_cast<GLint>(l), gl.internalFormat,
                                       static_cast<GLsizei>(level.width), static_cast<GLsizei>(level.height),
                                       0, static_cast<GLsizei>(bytes), level.bytes.data());
            else
                glTexImage2D(FaceTarget(f), static_cast<GLint>(l), static_cast<GLint>(gl.internalFormat),
                             static_cast<GLsizei>(level.width), static_cast<GLsizei>(level.height), 0,
                             gl.format, gl.type, level.bytes.empty() ? nullptr : level.bytes.data());
        }
    return glGetError() == GL_NO_ERROR;
}

// Images are addressed by face, while binding uses target_. GL numbers the six cube faces in a row
// from positive X, so face 3 is negative Y.
GLenum GlTextureCore::FaceTarget(uint32_t face) const
{
    return target_ == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
}

GlTextureCore::Level* GlTextureCore::Get(uint32_t face, uint32_t level)
{
    if (face >= faces_ || level >= levels_)
        return nullptr;
    return &data_[size_t(face) * levels_ + level];
}

// Reads the entry of face 0, which serves for all faces because Create gives a level the same size
// on each.
GfxResult GlTextureCore::Desc(uint32_t level, SurfaceDesc& out) const
{
    if (level >= levels_)
        return kGfxInvalidCall;
    out = SurfaceDesc{format_, usage_, pool_, data_[level].width, data_[level].height};
    return kGfxOk;
}

// Each level of each face has its own lock, so different ones can be locked together. A texture
// with a system copy can be locked without a device; a render target cannot.
GfxResult GlTextureCore::LockLevel(uint32_t face, uint32_t level, LockedRect& out, uint32_t flags)
{
    Level* l = Get(face, level);
    if (!l || l->locked)
        return kGfxInvalidCall;
    if (IsRenderTarget()) {
        // The picture lives in GL: read it back for the lock.
        if (!device_)
            return kGfxInvalidCall;
        device_->MakeCurrent();
        l->bytes.assign(size_t(LevelBytes(format_, l->width, l->height)), 0);
        glBindTexture(target_, name_);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(FaceTarget(face), static_cast<GLint>(level), gl_.format, gl_.type, l->bytes.data());
        // The bind above displaced the texture the device had on that unit.
        device_->RestoreTextureBinding();
    }
    l->locked = true;
    l->lockFlags = flags;
    out.bits = l->bytes.data();
    out.pitch = static_cast<int32_t>(LevelPitch(format_, l->width));
    return kGfxOk;
}

// Unless the lock was read-only, sends the whole level, whatever part of it was written.
GfxResult GlTextureCore::UnlockLevel(uint32_t face, uint32_t level)
{
    Level* l = Get(face, level);
    if (!l || !l->locked)
        return kGfxInvalidCall;
    l->locked = false;
    if (!(l->lockFlags & kLockReadOnly) && device_) {
        device_->MakeCurrent();
        Upload(face, level);
        device_->RestoreTextureBinding();
    }
    // Comes after the upload, which reads these bytes. Assigning a new vector gives the memory
    // back; the next lock reads the picture again.
    if (IsRenderTarget())
        l->bytes = std::vector<uint8_t>();
    return kGfxOk;
}

// Replaces the picture within the storage Create made. The caller makes the context current,
// passes a valid face and level, and restores the texture binding afterwards.
void GlTextureCore::Upload(uint32_t face, uint32_t level)
{
    Level& l = *Get(face, level);
    glBindTexture(target_, name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (gl_.compressed)
        glCompressedTexSubImage2D(FaceTarget(face), static_cast<GLint>(level), 0, 0,
                                  static_cast<GLsizei>(l.width), static_cast<GLsizei>(l.height),
                                  gl_.internalFormat, static_cast<GLsizei>(l.bytes.size()), l.bytes.data());
    else
        glTexSubImage2D(FaceTarget(face), static_cast<GLint>(level), 0, 0, static_cast<GLsizei>(l.width),
                        static_cast<GLsizei>(l.height), gl_.format, gl_.type, l.bytes.data());
}

GfxResult GlTextureCore::SurfaceOf(uint32_t face, uint32_t level, Surface** out)
{
    if (!out || !Get(face, level) || !device_)
        return kGfxInvalidCall;
    // There is one surface object per face and level, so asking again returns the same one with
    // another reference. The map holds no reference; the surface removes its own entry on its
    // final release.
    auto it = surfaces_.find({face, level});
    if (it != surfaces_.end()) {
        it->second->AddRef();
        *out = it->second;
        return kGfxOk;
    }
    auto* surface = new GlSurface(device_, this, face, level);
    surfaces_[{face, level}] = surface;
    device_->Register(surface, surface);
    *out = surface;
    return kGfxOk;
}

// The system copies in data_ stay; only the GL texture goes.
void GlTextureCore::DropGl()
{
    if (name_)
        glDeleteTextures(1, &name_);
    name_ = 0;
}

// Takes over the texture or renderbuffer, which DropGl later deletes. With neither, the surface
// lives in system memory only.
GlSurface::GlSurface(GlDevice* device, const SurfaceDesc& desc, GLuint texture, GLuint renderbuffer)
    : GlResourceBase(device, Kind::Surface, desc.pool), texture_(texture), renderbuffer_(renderbuffer),
      desc_(desc)
{
    if (!texture && !renderbuffer)
        memory_.assign(size_t(LevelBytes(desc.format, desc.width, desc.height)), 0);
}

GlSurface::GlSurface(GlDevice* device, GlTextureCore* parent, uint32_t face, uint32_t level)
    : GlResourceBase(device, Kind::Surface, parent->pool_), parent_(parent), face_(face), level_(level)
{
    // Keeps the texture alive as long as this surface; OnFinalRelease gives the reference back.
    parent_->AsResource()->AddRef();
}

SurfaceDesc GlSurface::GetDesc() const
{
    SurfaceDesc desc = desc_;
    if (parent_)
        parent_->Desc(level_, desc);
    return desc;
}

// A texture's surface uses the lock of the texture level itself, so the two ways of locking
// exclude each other. A renderbuffer cannot be locked.
GfxResult GlSurface::LockRect(LockedRect& out, uint32_t flags)
{
    if (parent_)
        return parent_->LockLevel(face_, level_, out, flags);
    if (locked_ || renderbuffer_)
        return kGfxInvalidCall;
    if (texture_) {
        if (!device_)
            return kGfxInvalidCall;
        device_->MakeCurrent();
        // Four bytes per pixel to match the BGRA read below: 64 by 32 takes 8192 bytes.
        memory_.assign(size_t(desc_.width) * desc_.height * 4, 0);
        glBindTexture(GL_TEXTURE_2D, texture_);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, memory_.data());
        device_->RestoreTextureBinding();
    }
    locked_ = true;
    lockFlags_ = flags;
    out.bits = memory_.data();
    out.pitch = static_cast<int32_t>(LevelPitch(desc_.format, desc_.width));
    return kGfxOk;
}

// A surface in system memory has nothing to send and keeps its bytes. A texture's picture is
// written back unless the lock was read-only, and its temporary copy is then freed.
GfxResult GlSurface::UnlockRect()
{
    if (parent_)
        return parent_->UnlockLevel(face_, level_);
    if (!locked_)
        return kGfxInvalidCall;
    locked_ = false;
    if (texture_ && device_) {
        if (!(lockFlags_ & kLockReadOnly)) {
            device_->MakeCurrent();
            glBindTexture(GL_TEXTURE_2D, texture_);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(desc_.width),
                            static_cast<GLsizei>(desc_.height), GL_BGRA, GL_UNSIGNED_BYTE, memory_.data());
            device_->RestoreTextureBinding();
        }
        memory_ = std::vector<uint8_t>();
    }
    return kGfxOk;
}

// Attaches to whatever framebuffer is bound for drawing, so the caller binds it first. The
// parent's texture name is read at each call, not kept here.
void GlSurface::AttachColor() const
{
    if (parent_)
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, parent_->FaceTarget(face_),
                               parent_->name_, static_cast<GLint>(level_));
    else
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
}

// Attaches one renderbuffer for both depth and stencil; a name of 0 detaches what was there.
void GlSurface::AttachDepth() const
{
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              renderbuffer_);
}

// The map entry goes before the parent is released, so that SurfaceOf cannot hand out a dead
// surface. The release comes last because it may destroy the parent and its map.
void GlSurface::OnFinalRelease()
{
    Finish();
    if (parent_) {
        parent_->surfaces_.erase({face_, level_});
        parent_->AsResource()->Release();
    }
}

// Deletes only the names this surface owns; a parent's texture is deleted by the parent.
void GlSurface::DropGl()
{
    if (texture_)
        glDeleteTextures(1, &texture_);
    if (renderbuffer_)
        glDeleteRenderbuffers(1, &renderbuffer_);
    texture_ = renderbuffer_ = 0;
}

} // namespace platform
