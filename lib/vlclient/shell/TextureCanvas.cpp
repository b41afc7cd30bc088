// Texture canvases: lazy lookup of their engine material and its size.
#include "vlclient/shell/TextureCanvas.h"

#include "game_engine/core/MyThunk.h"
#include "utils/TextConversion.h"

// Defers the material lookup until the size or material is first needed, then keeps the outcome.
// The size getters go through ResolveTexture, so they share one lookup. The factory finds the
// fallback once and hands it to each canvas it creates.
TextureCanvas::TextureCanvas(InternedName name, EngineHandle* fallback) : m_name(name), m_fallback(fallback)
{
}

EngineHandle* TextureCanvas::ResolveTexture()
{
    if (m_resolved)
        return m_material;
    // Set before the lookup so that failure is remembered too: without a MyThunk, the canvas keeps
    // the fallback and size 0 x 0.
    m_resolved = true;
    MyThunk* thunk = MyThunk::Get();
    if (thunk == nullptr)
        return m_material = m_fallback;
    m_material = thunk->GetMaterial(m_name);
    if (m_material == nullptr)
        m_material = m_fallback;
    if (m_material != nullptr)
        thunk->GetMaterialSize(m_material, 0, m_width, m_height);
    return m_material;
}

void TextureCanvas::GetSize(UIPoint& size)
{
    ResolveTexture();
    size = {m_width, m_height};
}

int32_t TextureCanvas::GetWidth()
{
    ResolveTexture();
    return m_width;
}

int32_t TextureCanvas::GetHeight()
{
    ResolveTexture();
    return m_height;
}

TextureCanvasFactory::TextureCanvasFactory()
{
    // If no MyThunk exists yet, the fallback stays null for this factory's canvases.
    if (MyThunk* thunk = MyThunk::Get())
        m_fallback = thunk->GetMaterial(InternedName(kFallbackTexture));
}

UICanvas* TextureCanvasFactory::CreateCanvas(const UIString&, const UIString& name)
{
    std::string narrow;
    WideToNarrow(name, narrow);
    return new TextureCanvas(InternedName(narrow.c_str()), m_fallback);
}
