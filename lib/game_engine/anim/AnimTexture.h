// One frame of a texture animation: its texture, the cell of that texture it shows and the material made
// for it.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <cstdint>

class Material;
class Texture;

// A frame shows one cell of a grid laid over its texture: the texture-coordinate transform scales the
// coordinates down to one cell (1 / columns, 1 / rows on the diagonal) and moves them to the cell (row 2).
// A frame that covers its whole texture uses no transform.
class AnimTexture {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::AnimTexture;

    AnimTexture();
    ~AnimTexture();
    AnimTexture(const AnimTexture&) = delete;
    AnimTexture& operator=(const AnimTexture&) = delete;

    // Sets the frame: the texture of that name from the texture factory (made when new) and the cell.
    void Init(int32_t textureIndex, InternedName textureName, float scaleU, float scaleV, float offsetU,
              float offsetV);
    // A material for this frame, copied from the template with the frame's texture on its first stage;
    // kept until released. Nothing when the frame has one already or there is no template.
    Material* CreateMaterial(const Material* templ);
    void ReleaseMaterial();
    // The frame's material (written out) and its transform, or null when the frame uses none.
    const Matrix* GetTransform(Material** materialOut) const;

    InternedName textureName;
    bool usesTransform = false;
    Texture* texture = nullptr;
    Matrix transform;
    int32_t textureIndex = 0;
    Material* material = nullptr; // owned, from the material pool
};
