// The name plates: which objects show one, its lines and colours, the health bar, the darklight icon and the
// occupants of a vehicle, drawn through the projecting canvas.
#include "vlclient/hud/NamePlateRenderer.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/core/MyThunk.h"
#include "game_objects/definitions/ImplantProperties.h"
#include "game_objects/definitions/ImplantTable.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Vehicle.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/widgets/UIImage.h"
#include "ui/widgets/UIImageStyle.h"
#include "ui/widgets/UITextStyle.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/frontend/UserOptions.h"
#include "vlclient/game/VorlaneGame.h"
#include "vlclient/hud/NamePlateCanvas.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/shell/VorlaneUI.h"

#include <algorithm>
#include <cmath>

namespace {

// Labels objects in the 3D view once a frame. Init makes the shared text widget, canvas and icon,
// looks up the font and style, and has to find the font before Draw shows a plate. Draw advances
// the blink, gathers the client objects and hands each to DrawPlate, which filters it, projects
// its anchor and picks colour and opacity. The text, icon, bar and occupant helpers then draw
// through the one canvas, whose anchor, scale and colour are shared state, so each piece depends
// on the latest Project and SetColour.
constexpr const char* kFontPath = "Fonts.OverheadFont";
constexpr const char* kDarklightStylePath = "ShortcutIcons.darklight_vision";
// This implant must be active on the player; the one below is only looked up by type for its
// range.
constexpr int32_t kImplantTargeting = 1;
constexpr int32_t kImplantDarklight = 3;
constexpr int32_t kDarklightRangeIndex = 1;
// Only the initial reservation; the list grows past it when more objects are collected.
constexpr size_t kObjectCapacity = 100;
// Centred text has its middle at 500 units, and the bar relies on that: shifted by 450 and 100
// wide, it spans 450 to 550. Change the width and the shifts must follow.
constexpr int32_t kTextWidth = 1000;
constexpr int32_t kTextHeight = 60;
constexpr int32_t kIconSize = 32;

// The engine's render state around the plates.
constexpr uint32_t kStateSet = 0x84;
constexpr uint32_t kStateClear = 0x4342;

// Client flags: the object is drawn; it is hidden.
constexpr uint32_t kClientDrawn = 0x10;
constexpr uint32_t kClientHidden = 0x200000;

// Name and second colours: own empire, own squad, other empire.
constexpr UIColor kOwnName{64, 255, 64, 255};
constexpr UIColor kSquadName{255, 220, 0, 255};
constexpr UIColor kEnemyName{255, 64, 64, 255};
constexpr UIColor kOwnSecond{255, 255, 64, 255};
constexpr UIColor kEnemySecond{255, 119, 0, 255};
constexpr UIColor kBarEmpty{0, 0, 0, 255};

const std::u16string kLinkDead = u" (LD)";
const std::u16string kSeekingMembers = u"Looking For Squadmembers";
const std::u16string kSeekingSquad = u"Looking For Squad";
constexpr const char* kNoOutfitKey = "@NoOutfitDisplay";

// Null gives null, and the kind check must come before the cast, which does no checking of its
// own.
Avatar* AsAvatar(GameObject* object)
{
    return object != nullptr && object->IsKindOf(kGameObjectTypeAvatar) ? static_cast<Avatar*>(object)
                                                                        : nullptr;
}

// Names come from other players: a backslash is drawn as one, never read as the start of a colour code.
std::u16string AsWritten(const std::u16string& name)
{
    std::u16string text;
    text.reserve(name.size());
    for (char16_t c : name) {
        text += c;
        // Doubling is the escape: the three characters a\b become four, a\\b. Only names go
        // through here, not the line breaks and brackets that DrawPlate adds.
        if (c == u'\\')
            text += c;
    }
    return text;
}

// Leaves out the square root, so the result may only be compared with a squared range such as
// mDarklightRange2.
float DistanceSquared(const Vector3d& a, const Vector3d& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

} // namespace

NamePlateRenderer* NamePlateRenderer::sInstance = nullptr;

NamePlateRenderer::NamePlateRenderer(ClientGameObjectManager* objects) : mObjectManager(objects)
{
    mObjects.reserve(kObjectCapacity);
    // The renderer constructed last becomes the one that Get returns.
    sInstance = this;
}

NamePlateRenderer::~NamePlateRenderer()
{
    // A newer renderer may have taken the place since, and its registration must survive this
    // one's end.
    if (sInstance == this)
        sInstance = nullptr;
    // Each Detach answers the Attach(nullptr) made in Init. The font and the style can still be
    // null here when their lookup did not succeed.
    for (UIBaseObject* object : {static_cast<UIBaseObject*>(mText), static_cast<UIBaseObject*>(mCanvas),
                                 static_cast<UIBaseObject*>(mIcon), static_cast<UIBaseObject*>(mFont),
                                 static_cast<UIBaseObject*>(mDarklightStyle)})
        if (object != nullptr)
            object->Detach(nullptr);
}

UIPage* NamePlateRenderer::GetStyleRoot()
{
    if (VorlaneUI* ui = VorlaneUI::Get())
        if (UIPage* root = ui->GetRootPage())
            return root;
    // Reached when there is no VorlaneUI or it has no root page yet.
    return UIManager::Instance().GetRootPage();
}

void NamePlateRenderer::CollectObjects(std::vector<ClientGameObject*>& objects)
{
    if (VorlaneGame* game = VorlaneGame::Get())
        game->GetAllClientObjects(objects);
}

bool NamePlateRenderer::IsTrainingMode()
{
    VorlaneGame* game = VorlaneGame::Get();
    return game != nullptr && game->IsTrainingMode();
}

int32_t NamePlateRenderer::GetOptionMode()
{
    VorlaneUI* ui = VorlaneUI::Get();
    UserOptions* options = ui != nullptr ? ui->GetUserOptions() : nullptr;
    // Without a UI or options the plates fall back to plain names.
    return options != nullptr ? options->Current().nameDisplayType : kModeNames;
}

bool NamePlateRenderer::Init()
{
    // Each part is made only while it is missing, so a repeated Init keeps what exists and tries
    // again for a font or style that was not found before.
    if (mText == nullptr) {
        mText = new UIText;
        mText->Attach(nullptr);
        mText->SetSize({kTextWidth, kTextHeight});
        mText->SetTextAlignment(TextAlignmentCenter);
        mText->SetTextLocked(true);
    }
    if (mCanvas == nullptr) {
        mCanvas = new NamePlateCanvas;
        mCanvas->Attach(nullptr);
    }
    if (mIcon == nullptr) {
        mIcon = new UIImage;
        mIcon->Attach(nullptr);
        mIcon->SetSize({kIconSize, kIconSize});
        mIcon->SetVisible(true);
    }
    // Looked up after the text widget exists, because a font that is found is set on it at once.
    UIPage* root = GetStyleRoot();
    if (mFont == nullptr && root != nullptr) {
        mFont = static_cast<UITextStyle*>(root->GetObjectFromPath(kFontPath, UITextStyle::TypeId));
        if (mFont != nullptr) {
            mFont->Attach(nullptr);
            mText->SetFont(mFont);
        }
    }
    if (mDarklightStyle == nullptr && root != nullptr) {
        mDarklightStyle =
            static_cast<UIImageStyle*>(root->GetObjectFromPath(kDarklightStylePath, UIImageStyle::TypeId));
        if (mDarklightStyle != nullptr)
            mDarklightStyle->Attach(nullptr);
    }
    // The manager given at construction is preferred; the global one serves only when that is
    // null.
    GameObjectManager* definitions = mObjectManager != nullptr
                                         ? static_cast<GameObjectManager*>(mObjectManager)
                                         : GameObjectManager::Instance();
    const ImplantProperties* darklight =
        definitions != nullptr ? definitions->GetImplantProperties(GetImplantNameByType(kImplantDarklight))
                               : nullptr;
    const float range = darklight != nullptr ? darklight->GetEffectData(kDarklightRangeIndex) : 0.0f;
    // Squared once here to match DistanceSquared: a range of 10 is kept as 100. Without the
    // implant's properties it is 0, and the strict comparison in DrawPlate then never shows the
    // icon.
    mDarklightRange2 = range * range;
    // Another Init therefore replaces a mode chosen since through CycleMode or SetMode.
    SetMode(GetOptionMode());
    return mText != nullptr && mCanvas != nullptr && mIcon != nullptr;
}

void NamePlateRenderer::SetMode(int32_t mode)
{
    mMode = mode >= kModeNames && mode <= kModeOff ? mode : kModeNames;
}

void NamePlateRenderer::CycleMode()
{
    SetMode((mMode + 1) % 3);
}

void NamePlateRenderer::ResetTraining()
{
    mTraining = false;
    mNeedsInit = true;
}

void NamePlateRenderer::Draw(ClientGameObject* camera, float seconds, bool namesShown)
{
    GameObject* cameraObject = camera != nullptr ? camera->GetGameObject() : nullptr;
    Avatar* player = AsAvatar(cameraObject);

    mBlinkTime += seconds;
    // The plates use the state from before this frame's toggle, so a flip becomes visible one
    // frame later.
    const bool blinkWasOn = mBlinkOn;
    // At most one flip a frame, with the remainder carried over: after a frame of 0.4 s, 0.25 s
    // stays and the next frame flips again.
    if (mBlinkTime > kBlinkSeconds) {
        mBlinkOn = !mBlinkOn;
        mBlinkTime -= kBlinkSeconds;
    }
    if (mMode == kModeOff || !namesShown)
        return;
    // Comes after the mode test, so a pending read of the training mode waits until plates are
    // shown again.
    if (mNeedsInit) {
        mTraining = IsTrainingMode();
        mNeedsInit = false;
    }

    Engine3d* engine = Engine3d::Get();
    if (engine == nullptr)
        return;
    // Meshes queued so far are flushed before the plates' render state is pushed, so they are not
    // drawn under it.
    engine->FlushMeshRender();
    engine->FlushMeshRenderSorted();
    engine->PushRenderState(kStateSet, kStateClear);
    if (cameraObject != nullptr && mFont != nullptr && mCanvas != nullptr && mText != nullptr) {
        // The empire comes from the camera object even when that is no avatar; targeting and the
        // squad details need an avatar.
        const int32_t myEmpire = cameraObject->mEmpire;
        int32_t slot = 0;
        const bool targeting = player != nullptr && player->FindActiveImplant(kImplantTargeting, slot);
        // Cleared rather than rebuilt, so the storage is reused from frame to frame.
        mObjects.clear();
        CollectObjects(mObjects);
        for (ClientGameObject* object : mObjects)
            if (object != nullptr)
                DrawPlate(*object, player, myEmpire, targeting, blinkWasOn);
    }
    // Must run before the pop, while the plates' render state is still in force. The early returns
    // all lie before the push, so push and pop stay paired.
    if (MyThunk* thunk = MyThunk::Get())
        thunk->RenderScreenPipelines();
    engine->PopRenderState();
}

void NamePlateRenderer::DrawPlate(ClientGameObject& client, Avatar* player, int32_t myEmpire, bool targeting,
                                  bool blinkWasOn)
{
    const uint32_t flags = client.GetClientFlags();
    if ((flags & kClientHidden) != 0 || (flags & kClientDrawn) == 0)
        return;
    GameObject* object = client.GetGameObject();
    if (object == nullptr)
        return;
    constexpr uint32_t kVaporized = GameObject::kFlagDestroyed | GameObject::kFlagVaporized;
    // Both flags have to be set to drop the object; one alone does not. An object with a parent
    // gets no plate of its own.
    if ((object->mFlags & kVaporized) == kVaporized || object->mParent != nullptr || !client.HasNamePlate())
        return;

    const bool friendly = object->mEmpire == myEmpire;
    bool sameSquad = false;
    bool disconnected = false;
    bool hasOutfit = false;
    bool outfitLine = false;
    bool seeking = false;
    bool seekingMembers = false;
    bool darklight = false;
    bool hideName = false;
    std::u16string outfitName;
    Avatar* avatar = AsAvatar(object);
    // When the camera is no avatar these details keep their defaults: no squad colour, link-dead
    // mark, extra line or icon, and a hidden name is not honoured.
    if (avatar != nullptr && player != nullptr) {
        disconnected = avatar->IsDisconnected();
        sameSquad = avatar->mSquadId != 0 && avatar->mSquadId == player->mSquadId;
        if (friendly) {
            hasOutfit = avatar->mOutfitId != 0;
            outfitLine = mMode == kModeOutfits;
            outfitName = avatar->mOutfitName;
            seeking = avatar->mSquadSearchActive != 0;
            // The squad's position attribute is 0 for the member who leads it.
            seekingMembers = avatar->mSquadId != 0 && avatar->mServerValue == 0;
        }
        darklight = client.IsDarklightMarked() && mDarklightStyle != nullptr &&
                    DistanceSquared(object->mPosition, player->mPosition) < mDarklightRange2;
        hideName = client.IsNameHidden();
    }
    // Hides the whole plate, bar and icon included, not just the name.
    if (hideName)
        return;
    const float visibility = client.GetVisibility();
    const float threshold = client.GetVisibilityThreshold();
    // Friends skip this test, but the bar below checks their visibility again, so a friend at or
    // under the threshold shows a name without a bar.
    if (!friendly && !(visibility > threshold))
        return;

    Vector3d position;
    client.GetPosition(position);
    const Vector3d offset = client.GetNamePlateOffset();
    // The vertical offset stays out of the anchor and goes to Project as the height, so the icon,
    // bar and occupants can project the same point at other heights.
    const Vector3d anchor{position.x + offset.x, position.y + offset.y, position.z};
    if (!mCanvas->Project(anchor, offset.z))
        return;

    UIColor textColour = friendly ? (sameSquad ? kSquadName : kOwnName) : kEnemyName;
    const UIColor second = friendly ? kOwnSecond : kEnemySecond;
    // An enemy fades with visibility: 1.5 gives half opacity, and 3 or more is clamped to full.
    float opacity = friendly ? 1.0f : visibility / 3.0f;
    // While the talk timer runs the plate alternates between its opacity and none.
    if (avatar != nullptr && client.GetTalkTimer() > 0.0f)
        opacity *= blinkWasOn ? 1.0f : 0.0f;
    mCanvas->SetColour(textColour);
    // Has to follow SetColour, which would put the colour's own alpha of 255 back. The resulting
    // byte is read back next, so that the bar and occupants fade like the name.
    mCanvas->SetOpacity(std::clamp(opacity, 0.0f, 1.0f));
    textColour.a = mCanvas->GetState().colorA;

    std::u16string text = AsWritten(client.GetDisplayName());
    if (disconnected)
        text += kLinkDead;
    if (friendly) {
        // A running squad search takes the second line in either shown mode and displaces the
        // outfit line.
        if (seeking) {
            text += u"\n[";
            text += seekingMembers ? kSeekingMembers : kSeekingSquad;
            text += u"]";
        } else if (outfitLine) {
            text += u"\n";
            if (hasOutfit) {
                text += u"[";
                text += AsWritten(outfitName);
                text += u"]";
            } else if (VorlaneStringMap* strings = VorlaneStringMap::Instance()) {
                text += strings->LookupString(kNoOutfitKey);
            }
        }
    }
    // Uses the projection made above, so it has to come before the icon and bar project their own
    // heights.
    DrawText(text);

    if (darklight) {
        mIcon->SetStyle(mDarklightStyle);
        DrawIcon(anchor, offset.z + kIconHeight);
    }
    // An enemy vehicle lists its occupants only while the player's targeting implant is active.
    const bool listOccupants = (friendly || targeting) && object->IsKindOf(kGameObjectTypeVehicle);
    // Training shows the bar regardless of visibility, health or empire.
    const bool barShown =
        mTraining || (visibility > threshold && object->mHealth > 0.0f && (friendly || targeting));
    // With an offset of 2.0 the icon sits at 2.25, the bar at 2.15 and the first occupant back at
    // 2.0, the name's height but off to the side.
    const float barHeight = offset.z + kBarHeight;
    if (barShown)
        DrawHealthBar(anchor, barHeight, *object, textColour);
    if (listOccupants) {
        UIColor occupantColour = second;
        // SetColour replaces the alpha too, so the faded value is carried over.
        occupantColour.a = textColour.a;
        mCanvas->SetColour(occupantColour);
        DrawOccupants(anchor, barHeight - kOccupantStep, *object, client);
    }
}

void NamePlateRenderer::DrawText(const std::u16string& text)
{
    // The widget holds one text at a time, so it is rendered before the next line overwrites it.
    mText->SetLocalText(text);
    mText->Render(*mCanvas);
}

void NamePlateRenderer::DrawIcon(const Vector3d& anchor, float height)
{
    // The 32-unit icon spans 416 to 448, just left of the bar's start at 450.
    mCanvas->Translate(kIconShift, 0);
    if (mCanvas->Project(anchor, height))
        mIcon->Render(*mCanvas);
    // Undone even when the projection failed, or the shift would carry over to whatever is drawn
    // next.
    mCanvas->Translate(-kIconShift, 0);
}

void NamePlateRenderer::DrawHealthBar(const Vector3d& anchor, float height, GameObject& object,
                                      const UIColor& colour)
{
    mCanvas->Translate(kBarShift, 0);
    if (mCanvas->Project(anchor, height)) {
        // A maximum of zero or less counts as empty and avoids the division. 30 of 120 gives 0.25,
        // so the split falls at 25 of 100 units.
        const float fraction =
            object.mMaxHealth > 0.0f ? std::clamp(object.mHealth / object.mMaxHealth, 0.0f, 1.0f) : 0.0f;
        // The bar is a fixed number of pixels high whatever the scale.
        const float bottom = kBarPixels / mCanvas->GetScale();
        const float split = kBarWidth * fraction;
        UIColor empty = kBarEmpty;
        empty.a = colour.a;
        // A side without width is skipped: full health draws only the coloured part, none only the
        // black one.
        if (split > 0.0f)
            mCanvas->FillQuad(colour, 0.0f, 0.0f, split, bottom);
        if (split < kBarWidth)
            mCanvas->FillQuad(empty, split, 0.0f, kBarWidth, bottom);
    }
    mCanvas->Translate(-kBarShift, 0);
}

void NamePlateRenderer::DrawOccupants(const Vector3d& anchor, float height, GameObject& object,
                                      ClientGameObject& client)
{
    if (!object.IsKindOf(kGameObjectTypeVehicle))
        return;
    const auto& vehicle = static_cast<const Vehicle&>(object);
    // Sideways from the camera's heading, by the vehicle's plate radius.
    Vector3d side = anchor;
    if (Engine3d* engine = Engine3d::Get()) {
        Vector3d eye, target;
        engine->GetCameraPosition(eye);
        engine->GetCameraTarget(target);
        const float dx = target.x - eye.x, dy = target.y - eye.y;
        const float length = std::sqrt(dx * dx + dy * dy);
        // A camera looking straight down has no horizontal heading, so the lines stay at the
        // anchor. Otherwise the shift is perpendicular: a heading along +y moves them by the
        // radius along +x.
        if (length > 0.0f) {
            const float radius = client.GetNamePlateRadius();
            side.x += dy / length * radius;
            side.y -= dx / length * radius;
        }
    }
    float lineHeight = height;
    for (size_t slot = 0; slot < vehicle.mSeats.size(); ++slot) {
        GameObject* occupant = vehicle.GetSeatOccupant(static_cast<int32_t>(slot));
        ClientGameObject* occupantClient = occupant != nullptr ? occupant->mClientObject : nullptr;
        // Skips the step down as well, so empty seats leave no gaps in the list.
        if (occupantClient == nullptr)
            continue;
        std::u16string text = AsWritten(occupantClient->GetDisplayName());
        if (Avatar* seated = AsAvatar(occupant); seated != nullptr && seated->IsDisconnected())
            text += kLinkDead;
        if (mCanvas->Project(side, lineHeight))
            DrawText(text);
        // Lowered even when this line could not be projected, so the others keep their places.
        lineHeight -= kOccupantStep;
    }
}
