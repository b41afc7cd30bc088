// The renderer drawing into a texture, and its camera-jolt source.
#include "game_engine/render/RenderCore.h"

#include "game_engine/anim/JoltCamera.h"
#include "game_engine/render/Texture.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/GfxResource.h"

// Redirects drawing into a texture and later puts the renderer back as it was; the same file
// passes camera jolts on to their player. Begin stores camera, projection, viewport, world matrix
// and surfaces in m_saved, and End restores them. There is one such record, so the pairs cannot
// nest.
platform::GfxResult RenderCore::BeginRenderToTexture(Texture* texture, uint32_t colour)
{
    m_saved.eye = m_eye;
    m_saved.target = m_target;
    m_saved.up = m_up;
    GetViewport(m_saved.viewport[0], m_saved.viewport[1], m_saved.viewport[2], m_saved.viewport[3]);
    GetProjection(m_saved.fieldOfView, m_saved.xScale, m_saved.nearValue, m_saved.farValue);
    // The pointer is kept, not the matrix, so the caller's matrix must outlive the matching End.
    m_saved.world = m_world;
    if (!m_device || !texture)
        return platform::kGfxFail;

    m_device->GetRenderTarget(&m_saved.renderTarget);
    m_device->GetDepthStencilSurface(&m_saved.depth);
    texture->EnsureLoaded();
    platform::BaseTexture* object = texture->high ? texture->high : texture->low;
    m_saved.textureSurface = nullptr;
    if (object && !object->IsCube())
        static_cast<platform::Texture*>(object)->GetSurfaceLevel(0, &m_saved.textureSurface);
    // No depth surface is bound, which is why the clear below covers colour alone.
    m_device->SetRenderTarget(m_saved.textureSurface, nullptr);

    int32_t width = 0;
    int32_t height = 0;
    texture->GetSize(width, height);
    m_device->BeginScene();
    m_inScene = true;
    // Corners are inclusive: a 256 by 256 texture gives 0, 0, 255, 255.
    SetViewport(0, 0, width - 1, height - 1);
    return m_device->Clear(platform::kClearTarget, colour, 1.0f, 0);
}

void RenderCore::EndRenderToTexture()
{
    if (m_device) {
        m_device->SetRenderTarget(m_saved.renderTarget, m_saved.depth);
        // Each surface was obtained with a reference that is given back here, after the device has
        // left the texture; nulling prevents a second release.
        for (platform::Surface** surface : {&m_saved.renderTarget, &m_saved.depth, &m_saved.textureSurface})
            if (*surface) {
                (*surface)->Release();
                *surface = nullptr;
            }
        m_device->EndScene();
        m_inScene = false;
    }
    SetProjection(m_saved.fieldOfView, m_saved.xScale, m_saved.nearValue, m_saved.farValue);
    // The camera first: the world matrix is sent relative to the camera it is drawn with.
    SetCamera(m_saved.eye.x, m_saved.eye.y, m_saved.eye.z, m_saved.target.x, m_saved.target.y,
              m_saved.target.z, m_saved.up.x, m_saved.up.y, m_saved.up.z);
    // SetWorldTransform skips a pointer it already has, so this forces the matrix out again for
    // the restored camera.
    m_world = nullptr;
    SetWorldTransform(m_saved.world);
    SetViewport(m_saved.viewport[0], m_saved.viewport[1], m_saved.viewport[2], m_saved.viewport[3]);
}

bool RenderCore::SetJoltCameraSource(InternedName animation)
{
    delete m_jolt;
    m_jolt = new JoltCamera(animation);
    // A source without names is dropped, so a non-null m_jolt has names to play.
    if (!m_jolt->HasNames()) {
        delete m_jolt;
        m_jolt = nullptr;
    }
    return m_jolt != nullptr;
}

const InternedName* RenderCore::GetJoltNames(int32_t& count) const
{
    // Without a source, count is not written; test the returned pointer first.
    return m_jolt ? m_jolt->GetJoltNames(count) : nullptr;
}

bool RenderCore::StartJolt(InternedName key, const Vector3d& point, float range, float strength, float speed)
{
    return m_jolt && m_jolt->StartJolt(key, point, range, strength, speed, m_eye);
}

bool RenderCore::UpdateJolt(float dt, const Vector3d& camera, Vector3d& offset, int32_t angles[3])
{
    (void)camera; // the jolt plays the same wherever the camera is
    return m_jolt && m_jolt->UpdateJolt(dt, offset, angles);
}
