// The game-object view widget.
#include "vlclient/objects/GameObjectView.h"

#include "game_engine/core/Engine3d.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectManager.h"
#include "game_objects/model/game_object_events.h"
#include "ui/core/UICanvas.h"
#include "ui/core/UILoaderExtension.h"
#include "utils/AsciiCase.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/RenderContext.h"

namespace {

// The view's fixed camera: field of view, near and far planes, and how far it sees.
constexpr float kViewFieldOfView = 0.9817477f;
constexpr float kViewNearPlane = 0.1f;
constexpr float kViewFarPlane = 100.0f;
// Half a turn in the object model's angle units.
constexpr int32_t kViewHalfTurn = 8192;

GameObjectManager* ViewObjectManager()
{
    return GameObjectManager::Instance();
}

} // namespace

GameObjectView::~GameObjectView()
{
    // Passing null ends the deletion watch, so the manager is not left with an observer that no
    // longer exists.
    SetGameObject(nullptr);
}

void GameObjectView::SetGameObject(ClientGameObject* object)
{
    GameObjectManager* manager = ViewObjectManager();
    // The old watch has to end before m_object is overwritten, since the stop call needs the old
    // object. Setting the same object again stops and restarts its watch.
    if (m_object != nullptr && manager != nullptr)
        manager->StopObservingObject(this, m_object->GetGameObject(), kEventObjectDeleted);
    m_object = object;
    if (m_object != nullptr && manager != nullptr)
        manager->StartObservingObject(this, m_object->GetGameObject(), kEventObjectDeleted);
}

void GameObjectView::NotifyObjectChanged(const GameObjectEvent& /*event*/)
{
    GameObjectManager* manager = ViewObjectManager();
    // The event is not examined, because deletion is the one event this view registers for. Once
    // the pointer is cleared, Render draws just the background.
    if (m_object != nullptr && manager != nullptr)
        manager->StopObservingObject(this, m_object->GetGameObject(), kEventObjectDeleted);
    m_object = nullptr;
}

Vector3d GameObjectView::Placement(int32_t mode, float radius, float distanceScale, const Vector3d& v)
{
    const float r = radius;
    const float s = distanceScale;
    // With a scale of 1 the three modes agree: radius 2 and v.x 0.5 give x = 2.8 - 0.6 = 2.2. They
    // differ once the zoom changes; at scale 0.5 the same object lands at 0.5 in mode 0, 1.1 in
    // mode 1 and 1.4 - 0.6 = 0.8 in mode 2.
    switch (mode) {
    case 0:
        return {1.4f * r * s - 1.2f * v.x - 1.2f * (1.0f - s) * v.x, -1.2f * v.y - 1.2f * (1.0f - s) * v.y,
                -1.2f * v.z - 1.2f * (1.0f - s) * v.z};
    case 1:
        // Scaling the whole vector keeps the object in the same direction from the camera and
        // changes only its distance.
        return {s * (1.4f * r - 1.2f * v.x), s * (-1.2f * v.y), s * (-1.2f * v.z)};
    case 2:
        return {1.4f * r * s - 1.2f * v.x, -1.2f * v.y, -1.2f * v.z};
    default:
        return {0.0f, 0.0f, 0.0f};
    }
}

GameObjectView* GameObjectView::FromWidget(UIWidget* widget)
{
    // The type name alone does not prove the class, so IsA must agree before the static_cast below
    // is valid.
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
    Engine3d* engine = Engine3d::Get();
    if (engine == nullptr)
        return;
    engine->RenderPipelines();
    // Depths left by earlier drawing would otherwise hide parts of the object.
    engine->ClearDepth();
    // The light set, viewport and projection are read before they are replaced, so that the end of
    // the method can put them back.
    InternedName lightSet;
    float red = 1.0f, green = 1.0f, blue = 1.0f;
    engine->GetLightSet(lightSet, red, green, blue);
    engine->SetLightSet(InternedName("character_view"), 1.0f, 1.0f, 1.0f);

    int32_t viewport[4] = {};
    engine->GetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    float projection[4] = {};
    engine->GetProjection(projection[0], projection[1], projection[2], projection[3]);
    float x = 0.0f, y = 0.0f;
    canvas.TransformPoint(x, y);
    const int32_t width = GetSize().x;
    const int32_t height = GetSize().y;
    const auto left = static_cast<int32_t>(x);
    const auto top = static_cast<int32_t>(y);
    // The right and bottom edges are inclusive: left 100 and width 200 give 299.
    engine->SetViewport(left, top, left + width - 1, top + height - 1);
    engine->SetProjection(kViewFieldOfView,
                          width > 0 ? static_cast<float>(height) / static_cast<float>(width) : 1.0f,
                          kViewNearPlane, kViewFarPlane);
    // At the origin, looking along +x (where the object is placed) with z up, seeing as far as the far plane.
    engine->SetCamera(0.0f, 0.0f, 0.0f, kViewFarPlane, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    engine->PushRenderState(0, 0);

    GameObject* generic = m_object != nullptr ? m_object->GetGameObject() : nullptr;
    if (generic != nullptr) {
        // The view borrows the live object: its real position and orientation are copied here,
        // overwritten for the draw and written back right after it. An exit added in between must
        // restore them too, or the object would stay in front of this view's camera.
        const Vector3d position = generic->mPosition;
        const EulerAngles16 angles = generic->mOrientation;
        const Vector3d offset =
            generic->mProperties != nullptr ? generic->mProperties->sphere_offset : Vector3d();
        generic->SetPosition(Placement(m_framingMode, generic->GetRadius(), m_inverseZoom, offset));
        EulerAngles16 shown{};
        // The start yaw of 682 becomes a heading of 8874.
        shown.z = static_cast<decltype(shown.z)>(m_yaw + kViewHalfTurn);
        generic->SetOrientation(shown);
        RenderContext context;
        context.applyOffset = true;
        m_object->Render(context);
        generic->SetPosition(position);
        generic->SetOrientation(angles);
    }

    // The flushes come before the state is popped and the settings are restored, so that queued
    // meshes are drawn with this view's projection, viewport and lights.
    engine->FlushMeshRender();
    engine->FlushMeshRenderSorted();
    engine->PopRenderState();
    engine->SetProjection(projection[0], projection[1], projection[2], projection[3]);
    engine->SetViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    engine->SetLightSet(lightSet, red, green, blue);
}

void GameObjectView::SetZoom(float zoom)
{
    m_zoom = zoom;
    // A zoom of 2 gives 0.5, which halves the distance term in Placement. The zero test avoids a
    // division by zero.
    m_inverseZoom = zoom != 0.0f ? 1.0f / zoom : 0.0f;
}
