// The buttons that turn and zoom a front-end page's 3D character view while they are held.
#pragma once

class GameObjectView;
class UIButton;
class UIEventCallback;
class UIPage;

// "CharacterView.ZoomIn", "ZoomOut", "RotateLeft" and "RotateRight" of a page; a button counts as held while
// it is activated (pressed down). The steps are per frame.
class CharacterViewControls {
public:
    // Yaw units in a full turn, and the steps.
    static constexpr int kFullTurn = 16384;
    static constexpr int kYawStep = 113;
    static constexpr float kZoomStep = 0.02f;
    static constexpr float kMinZoom = 1.0f;
    static constexpr float kMaxZoom = 2.5f;

    // Finds the four buttons (missing ones stay null) and registers the callback on them.
    void Attach(UIPage* page, UIEventCallback* callback);
    // Unregisters the callback and forgets the buttons.
    void Detach(UIEventCallback* callback);
    // One frame: Rotate Right before Rotate Left, Zoom In before Zoom Out.
    void Apply(GameObjectView& view) const;

    UIButton* zoomIn = nullptr;
    UIButton* zoomOut = nullptr;
    UIButton* rotateLeft = nullptr;
    UIButton* rotateRight = nullptr;
};
