// One texture stage of a material: a texture, a texture animation, a video or nothing, and the texture-stage
// record that says how the stage combines.
#pragma once

#include "utils/InternedName.h"

#include <cstdint>

class Anim;
class CustomMaterial;
class Texture;
struct TextureStage;
class VideoTexture;

struct MaterialStage {
    enum Kind : int32_t { kTexture = 0, kAnimation = 1, kVideo = 2, kNone = 3 };

    MaterialStage() : name("null") {}

    // Back to kind 3, name "null", no source and no texture stage.
    void Clear();
    void SetTexture(InternedName textureName, Texture* texture);
    void SetAnimation(Anim* animation);
    void SetVideo(VideoTexture* video);
    void SetNone();

    Texture* GetTextureSource() const { return kind == kTexture ? static_cast<Texture*>(source) : nullptr; }
    Anim* GetAnimation() const { return kind == kAnimation ? static_cast<Anim*>(source) : nullptr; }
    VideoTexture* GetVideo() const { return kind == kVideo ? static_cast<VideoTexture*>(source) : nullptr; }

    // The texture to bind on device stage index now: a texture its source, an animation the texture of its
    // chosen frame, a video its current texture; null for none.
    Texture* GetTexture(int32_t stageIndex, CustomMaterial* override, int32_t animOffset) const;
    // The frames of an animation or a video; 1 for anything else.
    int32_t GetFrameCount() const;
    // True when the stage's file is in the file database ("<name>.dds", "<name>001.dds" or "<name>.bik"); a
    // stage named "null" or of kind 3 counts as present.
    bool TextureExists() const;
    // The name of the source as written back: the texture's, animation's or video's; null without one.
    const char* SourceName() const;

    int32_t kind = kNone;
    InternedName name;
    void* source = nullptr;
    TextureStage* textureStage = nullptr;
};
