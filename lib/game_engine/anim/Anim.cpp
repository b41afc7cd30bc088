// Texture animations: frame set-up, frame choice and the texture transforms of their stages.
#include "game_engine/anim/Anim.h"

#include "game_engine/render/CustomMaterial.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/RenderState.h"
#include "platform/gfx/Device.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Cuts numbered textures into grid cells and shows them as a timed flip-book. Setup must come
// first, as it builds the frames that the other methods index; CreateMaterials then adds a
// material to each where a template exists. Drawing goes through ApplyToStage, which lets the
// frame state step and choose, or ApplyFrameToStage, which takes an index, and both end in Bind.
// GetFrame and TransformTexCoords serve callers that transform coordinates themselves. Stepping
// and the stamps share one frame state, so any of the stepping calls can move the animation for
// the others.
int32_t EngineTimeMs()
{
    const RenderCore* core = RenderCore::Get();
    return core ? core->GetEngineTimeMs() : 0;
}

} // namespace

Anim::Anim(InternedName name) : m_name(name)
{
}

Anim::~Anim() = default;

void Anim::Setup(int32_t frameCount, int32_t columns, int32_t rows, int32_t framesPerSecond,
                 bool backAndForth)
{
    m_frames.reset();
    m_state = AnimFrameState{};
    // The state was reset just above, so rejected counts leave a frame count of 0, on which the
    // drawing and lookup methods return early.
    if (frameCount < 1 || columns < 1 || rows < 1 || framesPerSecond < 1)
        return;
    m_columns = columns;
    m_rows = rows;
    m_framesPerSecond = framesPerSecond;
    // Multiplied in 64 bits because columns x rows can exceed 32; the loop divides by this full
    // value, and only the stored multiplier is clamped.
    const int64_t perTexture = int64_t(columns) * rows;
    m_state.frameCount = frameCount;
    m_state.backAndForth = backAndForth;
    m_state.frameMultiplier = perTexture > INT32_MAX ? INT32_MAX : int32_t(perTexture);
    m_state.currentFrame = 0;
    m_state.frameStamp = RenderCounters::frame;
    m_state.lastStepTime = EngineTimeMs();
    m_state.direction = 1;
    // Whole milliseconds: 30 frames per second gives 33, and a rate above 1000 gives 0.
    m_state.frameInterval = 1000 / framesPerSecond;

    m_frames = std::make_unique<AnimTexture[]>(size_t(frameCount));
    const float scaleU = 1.0f / float(columns);
    const float scaleV = 1.0f / float(rows);
    for (int32_t i = 0; i < frameCount; ++i) {
        // With 4 columns and 2 rows, frame 13 falls on texture 1 (name suffix 002), cell 5, so
        // column 1, row 1 and an offset of 0.25, 0.5.
        const auto textureIndex = int32_t(i / perTexture);
        const auto cell = int32_t(i % perTexture);
        const int32_t column = cell % columns;
        const int32_t row = cell / columns;
        char textureName[300];
        std::snprintf(textureName, sizeof(textureName), "%s%03d", m_name.Text(), textureIndex + 1);
        m_frames[i].Init(textureIndex, InternedName(textureName), scaleU, scaleV,
                         float(column) / float(columns), float(row) / float(rows));
    }
}

void Anim::CreateMaterials()
{
    MaterialFactory* materials = MaterialFactory::Get();
    const Material* templ = materials ? materials->GetMaterial(m_name) : nullptr;
    if (!templ)
        return;
    for (int32_t i = 0; i < m_state.frameCount; ++i)
        m_frames[i].CreateMaterial(templ);
}

int32_t Anim::Wrap(int32_t frameIndex) const
{
    // The remainder takes the sign of the index, so -1 of 8 frames gives -1 and then 7. The frame
    // count must not be 0; callers test it first.
    const int32_t rest = frameIndex % m_state.frameCount;
    return rest < 0 ? rest + m_state.frameCount : rest;
}

int32_t Anim::Advance()
{
    return m_state.SelectFrame(nullptr, 0, RenderCounters::frame, EngineTimeMs());
}

Texture* Anim::Bind(int32_t stage, int32_t frame, bool wholeTexture) const
{
    const AnimTexture& texture = m_frames[frame];
    // The stage is added to the Texture0 id below, so the range test keeps that sum within the
    // four texture transforms.
    if (texture.usesTransform && stage >= 0 && stage < 4) {
        const RenderCore* core = RenderCore::Get();
        if (platform::Device* device = core ? core->GetDevice() : nullptr) {
            platform::Matrix4 transform; // the identity shows the whole texture
            if (!wholeTexture)
                std::memcpy(transform.m, texture.transform.m, sizeof(transform.m));
            device->SetTransform(static_cast<platform::TransformId>(
                                     static_cast<uint32_t>(platform::TransformId::Texture0) + stage),
                                 transform);
        }
    }
    return texture.texture;
}

Texture* Anim::ApplyToStage(int32_t stage, CustomMaterial* override, int32_t frameOffset)
{
    if (m_state.frameCount < 1)
        return nullptr;
    // The result already lies within the frame count, so Bind can index with it unchecked.
    const int32_t frame = m_state.SelectFrame(override, frameOffset, RenderCounters::frame, EngineTimeMs());
    return Bind(stage, frame, override && (override->setMask & RS_TEXTURE_INDEX));
}

Texture* Anim::ApplyFrameToStage(int32_t stage, CustomMaterial* override, int32_t frameIndex)
{
    if (m_state.frameCount < 1)
        return nullptr;
    return Bind(stage, Wrap(frameIndex), override && (override->setMask & RS_TEXTURE_INDEX));
}

const Matrix* Anim::GetFrame(int32_t frameIndex, Material** materialOut)
{
    if (m_state.frameCount < 1)
        return nullptr;
    // Passes null for the material, so materialOut stays as the caller set it on this path.
    if (frameIndex < 0)
        return m_frames[Advance()].GetTransform(nullptr);
    return m_frames[Wrap(frameIndex)].GetTransform(materialOut);
}

Material* Anim::TransformTexCoords(Material* material, int32_t frameIndex, float& s0, float& t0, float& s1,
                                   float& t1)
{
    // Has to start as null, since GetFrame does not write it for a negative index or an animation
    // without frames.
    Material* frameMaterial = nullptr;
    const Matrix* m = GetFrame(frameIndex, &frameMaterial);
    if (m) {
        // Treats the pair as the row vector (s, t, 1). Scales of 0.25 and 0.5 with offsets of 0.25
        // and 0.5 take (1, 1) to (0.5, 1). Both results are computed before s is overwritten,
        // because v needs the old s.
        const auto transform = [m](float& s, float& t) {
            const float u = s * m->m[0][0] + t * m->m[1][0] + m->m[2][0];
            const float v = s * m->m[0][1] + t * m->m[1][1] + m->m[2][1];
            s = u;
            t = v;
        };
        transform(s0, t0);
        transform(s1, t1);
    }
    return frameIndex >= 0 && frameMaterial ? frameMaterial : material;
}
