// A named texture animation: a flip-book of frames, each a cell of one of a numbered series of textures.
#pragma once

#include "game_engine/anim/AnimFrameState.h"
#include "game_engine/anim/AnimTexture.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <memory>

class CustomMaterial;
class Material;
class Texture;
struct Matrix;

// The name is also the prefix of the frame textures ("fire001", "fire002", ...) and the name of the template
// material the frame materials are copied from. Material stages hold an animation by pointer and ask it for
// the texture and texture transform of the frame to show each time the stage is bound.
//
// Frame choice (AnimFrameState): the animation steps one frame per interval, forward and round, or back and
// forth; a custom material's RS_FRAMENO or RS_TEXTURE_INDEX picks the frame instead. Without a custom
// material it steps at most once per engine frame, so every stage drawn in one frame shows the same frame.
class Anim {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Anim;

    explicit Anim(InternedName name);
    ~Anim();
    Anim(const Anim&) = delete;
    Anim& operator=(const Anim&) = delete;

    InternedName GetName() const { return m_name; }
    int32_t GetFrameCount() const { return m_state.frameCount; }
    int32_t GetColumns() const { return m_columns; }
    int32_t GetRows() const { return m_rows; }
    int32_t GetFramesPerSecond() const { return m_framesPerSecond; }
    bool IsBackAndForth() const { return m_state.backAndForth; }
    int32_t GetFrameInterval() const { return m_state.frameInterval; }
    int32_t GetCurrentFrame() const { return m_state.currentFrame; }
    // Frame i, 0 <= i < GetFrameCount().
    const AnimTexture& GetFrameTexture(int32_t i) const { return m_frames[i]; }

    // Builds the frames, frame i on texture i / (columns x rows), in cell i mod (columns x rows) counted
    // along the rows; starts at frame 0 from now. The caller checks that every count is positive.
    void Setup(int32_t frameCount, int32_t columns, int32_t rows, int32_t framesPerSecond, bool backAndForth);
    // Gives every frame without a material one made from the template material named like the animation.
    void CreateMaterials();

    // The texture of the frame to show now, offset by the material's frame offset; sets the frame's texture
    // transform on stage 0..3 of the device (the whole texture when the override selects textures).
    Texture* ApplyToStage(int32_t stage, CustomMaterial* override, int32_t frameOffset);
    // The same for a given frame (taken modulo the frame count), without stepping.
    Texture* ApplyFrameToStage(int32_t stage, CustomMaterial* override, int32_t frameIndex);
    // Transforms both coordinate pairs by the frame's transform, when it has one. A frame index of -1 (any
    // negative) steps the animation and uses the current frame and returns the material given; an explicit
    // index (modulo the frame count) returns that frame's material, or the one given while it has none.
    Material* TransformTexCoords(Material* material, int32_t frameIndex, float& s0, float& t0, float& s1,
                                 float& t1);
    // The frame's transform, null when it uses none; -1 steps and uses the current frame. The frame's
    // material is written out only for an explicit index.
    const Matrix* GetFrame(int32_t frameIndex, Material** materialOut);

private:
    // Steps as a draw without a custom material does, and answers the current frame.
    int32_t Advance();
    int32_t Wrap(int32_t frameIndex) const;
    // Sets the frame's transform (or the identity) on the device stage and answers its texture.
    Texture* Bind(int32_t stage, int32_t frame, bool wholeTexture) const;

    InternedName m_name;
    int32_t m_columns = 1;
    int32_t m_rows = 1;
    int32_t m_framesPerSecond = 30;
    AnimFrameState m_state;
    std::unique_ptr<AnimTexture[]> m_frames;
};
