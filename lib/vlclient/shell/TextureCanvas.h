// Image canvases that stand for engine textures, and the factory the UI manager asks for them by name.
#pragma once

#include "ui/core/UICanvas.h"
#include "ui/core/UICanvasFactory.h"
#include "utils/InternedName.h"

#include <cstdint>

struct EngineHandle;

// A source only: its drawing operations are the library's empty ones. The texture is looked up by name on
// the first size query or draw that needs it (the material bearing the texture's name, through MyThunk),
// falling back to "ui_null", and kept for the canvas's lifetime.
class TextureCanvas : public UICanvas {
public:
    TextureCanvas(InternedName name, EngineHandle* fallback);

    UIBaseObject* NewInstance() const override { return new TextureCanvas(m_name, m_fallback); }
    void GetSize(UIPoint& size) override;
    int32_t GetWidth() override;
    int32_t GetHeight() override;

    // The material to draw with: the texture's, else the fallback; null when neither exists.
    EngineHandle* ResolveTexture();
    InternedName GetTextureName() const { return m_name; }

private:
    InternedName m_name;
    EngineHandle* m_fallback;
    EngineHandle* m_material = nullptr;
    bool m_resolved = false;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

// Appended to the UI manager's canvas factories by the UI controller.
class TextureCanvasFactory : public UICanvasFactory {
public:
    static constexpr const char* kFallbackTexture = "ui_null";

    // Looks "ui_null" up once.
    TextureCanvasFactory();
    // A new canvas of size 0 x 0 for the texture name (the prefix is not used).
    UICanvas* CreateCanvas(const UIString& prefix, const UIString& name) override;

    // The fallback texture's material, or null when the engine has none.
    EngineHandle* GetFallback() const { return m_fallback; }

private:
    EngineHandle* m_fallback = nullptr;
};
