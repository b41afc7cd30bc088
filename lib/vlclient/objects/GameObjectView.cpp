// The game-object view widget.
#include "vlclient/objects/GameObjectView.h"

#include "ui/core/UILoaderExtension.h"
#include "utils/AsciiCase.h"

GameObjectView* GameObjectView::FromWidget(UIWidget* widget)
{
    if (widget == nullptr || !AsciiEqualsNoCase(widget->GetTypeName(), kTag) || !widget->IsA(TypeId))
        return nullptr;
    return static_cast<GameObjectView*>(widget);
}

UILoaderExtension& GameObjectView::LoaderExtension()
{
    return UIStandardLoader<GameObjectView>::Instance();
}

void GameObjectView::Render(UICanvas& canvas)
{
    RenderBackground(canvas);
}

void GameObjectView::SetZoom(float zoom)
{
    m_zoom = zoom;
    m_inverseZoom = zoom != 0.0f ? 1.0f / zoom : 0.0f;
}
