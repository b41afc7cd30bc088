// Turning and zooming a 3D character view from held buttons.
#include "vlclient/frontend/CharacterViewControls.h"

#include "ui/core/UIEventCallback.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIButton.h"
#include "vlclient/objects/GameObjectView.h"

#include <algorithm>

namespace {

// Finds a page's four view buttons, then turns their held state into yaw and zoom changes once per
// frame. Attach must run before Apply has any effect, since a null button counts as not held.
// Detach needs the same callback that Attach registered.
bool Held(const UIButton* button)
{
    return button != nullptr && button->IsActivated();
}

} // namespace

void CharacterViewControls::Attach(UIPage* page, UIEventCallback* callback)
{
    // The old page's buttons are released before their pointers are overwritten; with a null page
    // all four then stay null.
    Detach(callback);
    if (page == nullptr)
        return;
    auto find = [page](const char* path) {
        return static_cast<UIButton*>(page->GetObjectFromPath(path, UITypeButton));
    };
    zoomIn = find("CharacterView.ZoomIn");
    zoomOut = find("CharacterView.ZoomOut");
    rotateLeft = find("CharacterView.RotateLeft");
    rotateRight = find("CharacterView.RotateRight");
    for (UIButton* button : {zoomIn, zoomOut, rotateLeft, rotateRight})
        if (button != nullptr && callback != nullptr)
            button->AddCallback(callback);
}

void CharacterViewControls::Detach(UIEventCallback* callback)
{
    for (UIButton* button : {zoomIn, zoomOut, rotateLeft, rotateRight})
        if (button != nullptr && callback != nullptr)
            button->RemoveCallback(callback);
    zoomIn = zoomOut = rotateLeft = rotateRight = nullptr;
}

void CharacterViewControls::Apply(GameObjectView& view) const
{
    // A yaw of exactly a full turn stays as it is; only one beyond it wraps.
    if (Held(rotateRight)) {
        int yaw = view.GetYaw() + kYawStep;
        // For example, 16300 + 113 = 16413 wraps to 29.
        if (yaw > kFullTurn)
            yaw -= kFullTurn;
        view.SetYaw(yaw);
    } else if (Held(rotateLeft)) {
        int yaw = view.GetYaw() - kYawStep;
        // Zero itself is kept; 50 - 113 = -63 becomes 16321.
        if (yaw < 0)
            yaw += kFullTurn;
        view.SetYaw(yaw);
    }
    if (Held(zoomIn))
        view.SetZoom(std::min(view.GetZoom() + kZoomStep, kMaxZoom));
    else if (Held(zoomOut))
        view.SetZoom(std::max(view.GetZoom() - kZoomStep, kMinZoom));
}
