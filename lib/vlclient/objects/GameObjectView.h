// The widget that shows one client object in a viewport of its own (markup tag "GameObjectView"): the object,
// how it is framed, the turn and the zoom the front-end pages set on it.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_objects/model/GameObjectObserver.h"
#include "ui/core/UIWidget.h"

#include <cstdint>

class ClientGameObject;
class UILoaderExtension;

// It observes the shown object for its deletion only, and forgets it then.
class GameObjectView : public UIWidget, public GameObjectObserver {
public:
    // The client's own class id, above the UI library's.
    static constexpr int TypeId = 1000;
    static constexpr const char* kTag = "GameObjectView";

    // The turn a view starts at, which the front-end pages also give it.
    static constexpr int32_t kStartYaw = 682;

    GameObjectView() = default;
    ~GameObjectView() override;

    // The view a widget is, or null: a widget of another class, and an unknown-tag placeholder that was only
    // read under this tag, are not views.
    static GameObjectView* FromWidget(UIWidget* widget);
    // The loader's factory of the tag.
    static UILoaderExtension& LoaderExtension();

    bool IsA(int typeId) const override { return typeId == TypeId || UIWidget::IsA(typeId); }
    const char* GetTypeName() const override { return kTag; }
    UIBaseObject* NewInstance() const override { return new GameObjectView; }
    UIWidgetStyle* GetWidgetStyle() const override { return nullptr; }
    // Every message stops here: the view is looked at, not used.
    bool ProcessMessage(const UIMessage& /*message*/) override { return true; }
    // The background, then the object in the view's rectangle with its own camera, projection and the
    // "character_view" lights; the engine's viewport, projection and light set are restored after.
    void Render(UICanvas& canvas) override;
    // The shown object's deletion forgets it.
    void NotifyObjectChanged(const GameObjectEvent& event) override;

    // Where the object is placed before the camera at the origin: by the framing mode, its radius, the
    // distance scale (the zoom's reciprocal) and its class's sphere offset.
    static Vector3d Placement(int32_t mode, float radius, float distanceScale, const Vector3d& sphereOffset);

    // The object shown, or null for none.
    void SetGameObject(ClientGameObject* object);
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
    int32_t m_yaw = kStartYaw;
    float m_zoom = 1.0f;
    float m_inverseZoom = 1.0f;
};
