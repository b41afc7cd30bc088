// The name plates: the labels drawn in the 3D view above soldiers and vehicles (name, squad search or outfit
// line, health bar, darklight icon and a vehicle's occupants).
#pragma once

#include "game_engine/core/Vector3d.h"
#include "vlclient/objects/NameLabelCanvas.h"

#include <cstdint>
#include <string>
#include <vector>

class Avatar;
class ClientGameObject;
class ClientGameObjectManager;
class GameObject;
class NamePlateCanvas;
class UIImage;
class UIImageStyle;
class UIPage;
class UIText;
class UITextStyle;
struct UIColor;

// One text widget and one canvas draw every line of every plate, each frame, straight into the scene.
class NamePlateRenderer : public NameLabelCanvas {
public:
    // Display modes: names, names with the outfit line, none.
    static constexpr int32_t kModeNames = 0;
    static constexpr int32_t kModeOutfits = 1;
    static constexpr int32_t kModeOff = 2;
    static constexpr float kBlinkSeconds = 0.15f;
    // World heights above the plate's anchor: the health bar, the darklight icon; the occupant line step.
    static constexpr float kBarHeight = 0.15f;
    static constexpr float kIconHeight = 0.25f;
    static constexpr float kOccupantStep = 0.15f;
    // Canvas units the origin moves (from the text's centring) for the icon and the bar.
    static constexpr int32_t kIconShift = 416;
    static constexpr int32_t kBarShift = 450;
    static constexpr float kBarWidth = 100.0f;
    static constexpr float kBarPixels = 5.0f;

    // The one renderer while it lives, or null.
    static NamePlateRenderer* Get() { return sInstance; }

    explicit NamePlateRenderer(ClientGameObjectManager* objects);
    ~NamePlateRenderer() override;
    NamePlateRenderer(const NamePlateRenderer&) = delete;
    NamePlateRenderer& operator=(const NamePlateRenderer&) = delete;

    // Makes the text, the canvas and the icon, finds the font, the darklight style and range, and takes the
    // display mode from the user options. False when the text, canvas or icon could not be made.
    bool Init();
    // The frame's plates seen from the camera object; the blink runs on even when nothing is drawn.
    void Draw(ClientGameObject* camera, float seconds, bool namesShown) override;
    // Values outside 0..2 become 0.
    void SetMode(int32_t mode);
    // 0 → 1 → 2 → 0.
    void CycleMode();
    int32_t GetMode() const { return mMode; }
    // The training mode is read again at the next draw (after a map load).
    void ResetTraining();

    // The game controller's name labels.
    bool Initialize() override { return Init(); }
    void Reset() override { ResetTraining(); }

    NamePlateCanvas* GetCanvas() const { return mCanvas; }
    UIText* GetText() const { return mText; }
    bool IsBlinkOn() const { return mBlinkOn; }

protected:
    // Where the plates find their font and icon style (the UI's root page), the objects they consider, the
    // training mode, the user's display mode and the localised texts.
    virtual UIPage* GetStyleRoot();
    virtual void CollectObjects(std::vector<ClientGameObject*>& objects);
    virtual bool IsTrainingMode();
    virtual int32_t GetOptionMode();

private:
    void DrawPlate(ClientGameObject& object, Avatar* player, int32_t myEmpire, bool targeting,
                   bool blinkWasOn);
    void DrawText(const std::u16string& text);
    void DrawIcon(const Vector3d& anchor, float height);
    void DrawHealthBar(const Vector3d& anchor, float height, GameObject& object, const UIColor& colour);
    void DrawOccupants(const Vector3d& anchor, float height, GameObject& object, ClientGameObject& client);

    static NamePlateRenderer* sInstance;

    ClientGameObjectManager* mObjectManager;
    int32_t mMode = kModeNames;
    std::vector<ClientGameObject*> mObjects;
    UIText* mText = nullptr;
    UITextStyle* mFont = nullptr;
    NamePlateCanvas* mCanvas = nullptr;
    UIImage* mIcon = nullptr;
    UIImageStyle* mDarklightStyle = nullptr;
    float mDarklightRange2 = 0.0f;
    bool mTraining = false;
    bool mNeedsInit = true;
    bool mBlinkOn = true;
    float mBlinkTime = 0.0f;
};
