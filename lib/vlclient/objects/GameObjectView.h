// The widget that shows one client object in a viewport of its own (markup tag "GameObjectView"): the object,
// how it is framed, the turn and the zoom the front-end pages set on it.
#pragma once

#include "ui/core/UIWidget.h"

#include <cstdint>

class ClientGameObject;
class UILoaderExtension;

class GameObjectView : public UIWidget {
public:
    // The client's own class id, above the UI library's.
    static constexpr int TypeId = 1000;
    static constexpr const char* kTag = "GameObjectView";

    GameObjectView() = default;

    // The view a widget is, or null: a widget of another class, and an unknown-tag placeholder that was only
    // read under this tag, are not views.
    static GameObjectView* FromWidget(UIWidget* widget);
    // The loader's factory of the tag.
    static UILoaderExtension& LoaderExtension();

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidget::IsA(typeId); }
    const char* GetTypeName() const override { return kTag; }
    UIBaseObject* NewInstance() const override { return new GameObjectView; }
    UIWidgetStyle* GetWidgetStyle() const override { return nullptr; }
    // The background; the object itself is drawn by the client objects' renderer into the view's rectangle.
    void Render(UICanvas& canvas) override;

    // The object shown, or null for none.
    void SetGameObject(ClientGameObject* object) { m_object = object; }
    ClientGameObject* GetGameObject() const { return m_object; }
    // 0, 1 or 2: how the object is fitted into the viewport.
    void SetFramingMode(int32_t mode) { m_framingMode = mode; }
    int32_t GetFramingMode() const { return m_framingMode; }
    // The turn in 1/16384 of a full turn; it is drawn with half a turn added to the object's heading.
    void SetYaw(int32_t yaw) { m_yaw = yaw; }
    int32_t GetYaw() const { return m_yaw; }
    // The zoom, with its reciprocal kept beside it for drawing; a zero zoom keeps a reciprocal of 0.
    void SetZoom(float zoom);
    float GetZoom() const { return m_zoom; }
    float GetInverseZoom() const { return m_inverseZoom; }

private:
    ClientGameObject* m_object = nullptr;
    int32_t m_framingMode = 2;
    int32_t m_yaw = 0;
    float m_zoom = 1.0f;
    float m_inverseZoom = 1.0f;
};
