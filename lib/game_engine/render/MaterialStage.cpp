// Material stages: their sources, the texture they bind now and whether their files exist.
#include "game_engine/render/MaterialStage.h"

#include "game_engine/anim/Anim.h"
#include "game_engine/core/EngineHost.h"
#include "game_engine/render/Texture.h"
#include "game_engine/render/VideoTexture.h"

#include <cstring>
#include <string>

// Keeps one untyped source pointer together with a kind that tells what it points to. The setters
// write both at once, and the readers test the pointer for null and then cast it by kind, so
// changing one without the other would cast to the wrong type. The name is separate from the
// source and serves the file check, which works even when no source was found.
void MaterialStage::Clear()
{
    kind = kNone;
    name = InternedName("null");
    source = nullptr;
    textureStage = nullptr;
}

void MaterialStage::SetTexture(InternedName textureName, Texture* texture)
{
    kind = kTexture;
    name = textureName;
    source = texture;
}

// The name is left alone here and in SetVideo, yet TextureExists builds its file name from it, so
// the caller has to keep the name in step.
void MaterialStage::SetAnimation(Anim* animation)
{
    kind = kAnimation;
    source = animation;
}

void MaterialStage::SetVideo(VideoTexture* video)
{
    kind = kVideo;
    source = video;
}

// Unlike Clear, this keeps the name and the texture-stage record, so the stage can still combine
// without a texture.
void MaterialStage::SetNone()
{
    kind = kNone;
    source = nullptr;
}

Texture* MaterialStage::GetTexture(int32_t stageIndex, CustomMaterial* override, int32_t animOffset) const
{
    if (!source)
        return nullptr;
    switch (kind) {
    case kTexture:
        return static_cast<Texture*>(source);
    case kAnimation:
        return static_cast<Anim*>(source)->ApplyToStage(stageIndex, override, animOffset);
    case kVideo:
        return static_cast<VideoTexture*>(source)->Update(override);
    default:
        return nullptr;
    }
}

int32_t MaterialStage::GetFrameCount() const
{
    if (!source)
        return 1;
    if (kind == kAnimation)
        return static_cast<Anim*>(source)->GetFrameCount();
    if (kind == kVideo)
        return static_cast<VideoTexture*>(source)->GetFrameCount();
    return 1;
}

bool MaterialStage::TextureExists() const
{
    if (kind == kNone || std::strcmp(name.Text(), "null") == 0)
        return true;
    std::string file = name.Text();
    // An animation is judged by its first frame alone: the name "water" looks for "water001.dds".
    if (kind == kTexture)
        file += ".dds";
    else if (kind == kAnimation)
        file += "001.dds";
    else
        file += ".bik";
    // Without an engine host the file counts as missing.
    EngineHost* host = GetEngineHost();
    return host && host->FileExists(file.c_str());
}

const char* MaterialStage::SourceName() const
{
    if (!source)
        return nullptr;
    switch (kind) {
    case kTexture:
        return static_cast<Texture*>(source)->name.Text();
    case kAnimation:
        return static_cast<Anim*>(source)->GetName().Text();
    case kVideo:
        return static_cast<VideoTexture*>(source)->GetName().Text();
    default:
        return nullptr;
    }
}
