// The textures and texture packs, as the engine's scene end reaches them.
#pragma once

// The material factory makes the one texture factory, which registers itself here while it lives.
class TextureFactory {
public:
    virtual ~TextureFactory() = default;

    // The periodic texture step: loads queued textures within the budget and releases long-unused ones.
    virtual void Update() = 0;

    // The registered texture factory, or null.
    static TextureFactory* Get();
    // Registers one (null removes it); returns the previous one.
    static TextureFactory* Install(TextureFactory* instance);
};
