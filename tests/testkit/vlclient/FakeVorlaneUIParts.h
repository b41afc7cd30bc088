// Recording fakes of everything the UI controller makes and calls beside the UI library: page controllers,
// HUD, game, world, camera, world-server client, script engine and object services, writing one journal in
// call order; and the root page's markup they run against.
#pragma once

#include "game_objects/model/GameObjectEvent.h"
#include "game_objects/model/GameObjectObserver.h"
#include "testkit/MemoryFileSource.h"
#include "testkit/vlclient/FakeVorlaneGameParts.h"
#include "testkit/vlclient/PlainVorlaneUIParts.h"
#include "testkit/vlclient/StillClientObject.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIScriptEngine.h"
#include "ui/core/UIValueCodec.h"
#include "utils/TextConversion.h"
#include "vlclient/frontend/GameObjectServices.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/shell/VorlaneUIParts.h"
#include "vlengine/CameraView.h"
#include "vlengine/WeatherManager.h"

#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

using VorlaneUIJournal = std::vector<std::string>;

// The pages the controller's steps name, each hidden until shown; "Dialogs" holds the generic dialogs, a
// plain dialog "Notice", a template "Toast" that is shown as copies, and "Blocker", closed by any other.
inline constexpr const char* kVorlaneRootMarkup = R"(<Page name='Root' Size='800,600'>
<DataSourceContainer name='DataSources'><DataSource name='Inventory'/><DataSource name='Shortcuts'/>
  <DataSource name='InventoryFavorites'/></DataSourceContainer>
<Page name='SplashScreen' Visible='false'><Text name='Legal' Text='@legal'/></Page>
<Page name='hud' Visible='false' RunEngine='true' ShowCursor='false' WantsInput='False'>
  <Page name='Inventory'/></Page>
<Page name='Login' Visible='false'><Page name='Login_Progress'><Text name='Status_Message'/></Page></Page>
<Page name='SelectServer' Visible='false'/>
<Page name='SelectEmpire' Visible='false'/>
<Page name='Loading' Visible='false' RunEngine='false'/>
<Page name='Credits' Visible='false'/>
<Page name='WorldCharacterManagement' Visible='false'/>
<Page name='Help' Visible='false'/>
<Page name='VideoOptions' Visible='false'/>
<Page name='Chat' Visible='false' Popup='true'/>
<Page name='VersionInfo' Visible='false'><Text name='Version'/></Page>
<Page name='Dialogs' Visible='false' Popup='true' Size='800,600'>
  <Page name='FrontendOKDialog' Visible='false'><Text name='Text'/><Button name='OK'/></Page>
  <Page name='DefaultOKDialog' Visible='false'><Text name='Text'/><Button name='OK'/></Page>
  <Page name='FrontendOKCancelDialog' Visible='false'><Text name='Text'/><Button name='OK'/><Button name='Cancel'/></Page>
  <Page name='DefaultOKCancelDialog' Visible='false'><Text name='Text'/><Button name='OK'/><Button name='Cancel'/></Page>
  <Page name='FrontendTextDialog' Visible='false'><Text name='Text'/><Button name='OK'/><Button name='Cancel'/>
    <Textbox name='TextInput'/></Page>
  <Page name='DefaultTextDialog' Visible='false'><Text name='Text'/><Button name='OK'/><Button name='Cancel'/>
    <Textbox name='TextInput'/></Page>
  <Page name='FrontendDialog' Visible='false'><Text name='Text'/></Page>
  <Page name='Notice' Visible='false'><Text name='Text'/><Button name='OK'/></Page>
  <Page name='Toast' Visible='false' duplicate='true'><Text name='Text'/><Button name='OK'/></Page>
  <Page name='Blocker' Visible='false' forceclosed='true'><Text name='Text'/></Page>
</Page>
</Page>)";

// Writes "<owner> <call>" lines; every fake holds the journal by reference.
struct JournalWriter {
    // Bound by reference, so the vector has to outlive every fake that writes to it. The fakes
    // write a last line from their destructors, which makes their deletion the latest moment the
    // journal is needed.
    VorlaneUIJournal& journal;
    std::string owner;
    // Joins owner and call with one space, so owner "login" and call "Detach" give "login Detach".
    // It is const because only the referenced vector changes, not the writer.
    void Note(const std::string& call) const { journal.push_back(owner + " " + call); }
};

// The fake for pages whose controller has no interface beyond PageHandler, such as the splash
// screen and the credits. Attach and Detach go to the journal in order, while updates are counted
// on the side.
class FakePageHandler : public PageHandler {
public:
    FakePageHandler(VorlaneUIJournal& journal, std::string owner) : writer{journal, std::move(owner)} {}
    // The destructor body runs before the members are destroyed, so the writer still works here.
    // The line lets a test check when the owner let the page controller go, relative to the other
    // calls.
    ~FakePageHandler() override { writer.Note("deleted"); }
    void Attach(UIPage* page) override
    {
        // The page is kept but not owned; Detach clears it, so a non-null attachedPage means the
        // handler is bound at this moment.
        attachedPage = page;
        // A null page is written as "Attach null" instead of being dereferenced for its name.
        writer.Note("Attach " + (page ? page->GetName() : std::string("null")));
    }
    void Detach() override
    {
        attachedPage = nullptr;
        writer.Note("Detach");
    }
    // Not journaled, so repeated updates don't bury the lines a test compares. The comma
    // expression stores the time first and then counts the call.
    void Update(uint32_t milliseconds) override { lastUpdate = milliseconds, ++updates; }

    JournalWriter writer;
    UIPage* attachedPage = nullptr;
    uint32_t lastUpdate = 0;
    int updates = 0;
};

// The shared base of the fakes whose page has a richer interface. It answers the common part,
// Attach, Detach and Update, and the derived fake adds the interface's own calls through the same
// writer. Interface must be default constructible and declare these three as virtual, or the
// overrides don't compile.
template <class Interface> class FakePage : public Interface {
public:
    FakePage(VorlaneUIJournal& journal, std::string owner) : writer{journal, std::move(owner)} {}
    ~FakePage() override { writer.Note("deleted"); }
    void Attach(UIPage* page) override
    {
        // Only the page's name is recorded; the pointer is not kept. A fake that has to hand out a
        // page needs a member of its own, as FakeHUD has.
        writer.Note("Attach " + (page ? page->GetName() : std::string("null")));
    }
    void Detach() override { writer.Note("Detach"); }
    // The elapsed time is dropped here, unlike in FakePageHandler, so a test can check how often
    // the page was updated but not with what.
    void Update(uint32_t) override { ++updates; }

    JournalWriter writer;
    int updates = 0;
};

class FakeLoginUI final : public FakePage<LoginUI> {
public:
    using FakePage::FakePage;
    void ShowAuthenticating() override { writer.Note("ShowAuthenticating"); }
    void ShowTransferring() override { writer.Note("ShowTransferring"); }
    void ShowError(std::string_view key) override { writer.Note("ShowError " + std::string(key)); }
    void CloseLoginConnection() override { writer.Note("CloseLoginConnection"); }
    void ShowEnteringWorld() override { writer.Note("ShowEnteringWorld"); }
    void RequestConnect() override { writer.Note("RequestConnect"); }
    void BeginFadeOut() override { writer.Note("BeginFadeOut"); }
    // Hands out whatever the test put in comm, null by default. The fake doesn't own it, so the
    // test keeps it alive while the controller may ask for it.
    LoginComm* GetLoginComm() override { return comm; }
    LoginComm* comm = nullptr;
};

class FakeSelectServerUI final : public FakePage<SelectServerUI> {
public:
    using FakePage::FakePage;
    void SetLoginComm(LoginComm* c) override
    {
        // The journal line is the same for a null and a real connection; a test that cares which
        // one was passed looks at comm.
        comm = c;
        writer.Note("SetLoginComm");
    }
    void ConnectToWorld(std::string_view world) override
    {
        writer.Note("ConnectToWorld " + std::string(world));
    }
    LoginComm* comm = nullptr;
};

class FakeCharacterManagementUI final : public FakePage<WorldCharacterManagementUI> {
public:
    using FakePage::FakePage;
    void ClearAllSlots() override { writer.Note("ClearAllSlots"); }
    void OnCharacterInfo(int32_t id, int32_t guid, int32_t zone) override
    {
        writer.Note("OnCharacterInfo " + std::to_string(id) + " " + std::to_string(guid) + " " +
                    std::to_string(zone));
    }
    // The wide name is narrowed for the journal, and the answer comes from selectResult whatever
    // the name is. It is false by default, so a test of a successful selection sets it first.
    bool SelectCharacterByName(const UIString& name) override
    {
        std::string narrow;
        WideToNarrow(name, narrow);
        writer.Note("SelectCharacterByName " + narrow);
        return selectResult;
    }
    void OnActionResult(bool success, int32_t code) override
    {
        // std::to_string turns the bool into 1 or 0, so a success with code 5 reads
        // "OnActionResult 1 5". The other fakes that take this call write it in the same form.
        writer.Note("OnActionResult " + std::to_string(success) + " " + std::to_string(code));
    }
    int32_t GetCharacterCount() const override { return characterCount; }
    void SetAccountEmpire(int32_t empire) override
    {
        writer.Note("SetAccountEmpire " + std::to_string(empire));
    }
    bool selectResult = false;
    int32_t characterCount = 0;
};

class FakeInstantActionUI final : public FakePage<InstantActionUI> {
public:
    using FakePage::FakePage;
    // The id is both stored and noted, because GetCharacterId has to give it back to the caller
    // later; until the first call that is 0.
    void SetCharacterId(int32_t id) override
    {
        characterId = id;
        writer.Note("SetCharacterId " + std::to_string(id));
    }
    int32_t GetCharacterId() const override { return characterId; }
    void SetCharacter(ClientGameObject* object) override
    {
        character = object;
        // Null is spelled out because clearing the character is a different step from setting one.
        // The object itself is not named; compare the character member for that.
        writer.Note(object != nullptr ? "SetCharacter" : "SetCharacter null");
    }
    int32_t characterId = 0;
    ClientGameObject* character = nullptr;
};

class FakeCreateCharacterUI final : public FakePage<CreateCharacterUI> {
public:
    using FakePage::FakePage;
    void OnActionResult(bool success, int32_t code) override
    {
        writer.Note("OnActionResult " + std::to_string(success) + " " + std::to_string(code));
    }
};

class FakeLoadingUI final : public FakePage<LoadingUI> {
public:
    using FakePage::FakePage;
    void BeginLoad(std::string_view mapName) override
    {
        // An empty map name gives plain "BeginLoad" with no trailing space, so a test's expected
        // line must not have one either.
        writer.Note(mapName.empty() ? std::string("BeginLoad") : "BeginLoad " + std::string(mapName));
    }
    void FinishLoad() override { writer.Note("FinishLoad"); }
};

// Commands are noted, while queries such as HasOpenPane are answered from public members the test
// sets beforehand. The two don't influence each other: ShowCharacterPane, for example, writes its
// line but leaves characterPane as it was, so a test of a toggle changes the member itself between
// calls.
class FakeHUD final : public FakePage<HUD> {
public:
    using FakePage::FakePage;
    // The rate and the field of view are kept as last values and not journaled. Both start at -1,
    // which tells a value that was never set from one set to zero.
    void SetFrameRate(float fps) override { frameRate = fps; }
    void SetFieldOfView(float fov) override { fieldOfView = fov; }
    void DrawIndicators(ClientGameObject*, bool) override { writer.Note("DrawIndicators"); }
    void RefreshMouseInput(bool release) override
    {
        writer.Note("RefreshMouseInput " + std::to_string(release));
    }
    void ShowMouseCursor() override { writer.Note("ShowMouseCursor"); }
    void UpdateArea() override { writer.Note("UpdateArea"); }
    void OnActionResult(bool success, int32_t code) override
    {
        writer.Note("OnActionResult " + std::to_string(success) + " " + std::to_string(code));
    }
    // Shifts the key by 1000 so that a translated key can't be mistaken for the raw one: 65 comes
    // back as 1065. A test can tell from the number alone whether the key went through the HUD.
    int32_t TranslateKey(int32_t key) override { return key + 1000; }
    // This is the page member set by the test, not the page given to Attach, which is only noted.
    // It stays null after Attach unless the test fills it in.
    UIPage* GetPage() override { return page; }
    HUDMinimizeBar* GetMinimizeBar() override { return minimizeBar; }
    void HandleEscape(bool allowMenu) override { writer.Note("HandleEscape " + std::to_string(allowMenu)); }
    bool HasOpenPane() override { return openPane; }
    void CloseAllPanes() override { writer.Note("CloseAllPanes"); }
    void OpenInventory(GameObject*) override { writer.Note("OpenInventory"); }
    void ToggleChatMinimized() override { writer.Note("ToggleChatMinimized"); }
    bool IsCharacterPaneVisible() override { return characterPane; }
    void ShowCharacterPane() override { writer.Note("ShowCharacterPane"); }
    void HideCharacterPane() override { writer.Note("HideCharacterPane"); }
    void ToggleButtonBarMinimized() override { writer.Note("ToggleButtonBarMinimized"); }
    void ToggleOutfitWindow() override { writer.Note("ToggleOutfitWindow"); }
    bool IsPlayerPaneVisible() override { return playerPane; }
    void ShowPlayerPane() override { writer.Note("ShowPlayerPane"); }
    void HidePlayerPane() override { writer.Note("HidePlayerPane"); }
    void ToggleVehicleAccessPane() override { writer.Note("ToggleVehicleAccessPane"); }
    bool IsCursorShown() override { return cursorShown; }
    void ToggleRadarMinimized() override { writer.Note("ToggleRadarMinimized"); }
    void PrintToChat(const UIString& text) override
    {
        std::string narrow;
        WideToNarrow(text, narrow);
        writer.Note("PrintToChat " + narrow);
    }
    void ToggleExclamationHelp() override { writer.Note("ToggleExclamationHelp"); }
    void OpenChatEntry(bool slash) override { writer.Note("OpenChatEntry " + std::to_string(slash)); }
    void OpenChatReply() override { writer.Note("OpenChatReply"); }
    void ScrollChatOutputUp() override { writer.Note("ScrollChatOutputUp"); }
    void ScrollChatOutputDown() override { writer.Note("ScrollChatOutputDown"); }
    void ScrollStatusOutputUp() override { writer.Note("ScrollStatusOutputUp"); }
    void ScrollStatusOutputDown() override { writer.Note("ScrollStatusOutputDown"); }
    void ShowVoiceMacro() override { writer.Note("ShowVoiceMacro"); }
    void ShowOverheadMap() override { writer.Note("ShowOverheadMap"); }
    void HideOverheadMap() override { writer.Note("HideOverheadMap"); }
    void SetRadarVisible(bool show, bool even) override
    {
        writer.Note("SetRadarVisible " + Pair(show, even));
    }
    bool IsOKDialogVisible() override { return okDialog; }
    void HideAllCrosshairs() override { writer.Note("HideAllCrosshairs"); }
    void ShowUnarmedCrosshair() override { writer.Note("ShowUnarmedCrosshair"); }
    void HideUnarmedCrosshair() override { writer.Note("HideUnarmedCrosshair"); }
    void ShowBaseCrosshair() override { writer.Note("ShowBaseCrosshair"); }
    void HideBaseCrosshair() override { writer.Note("HideBaseCrosshair"); }
    // The name must not be null, since it is appended to a string. Every name gets the same
    // crosshair, so the journal line is what shows which one was asked for.
    Crosshair* GetCrosshair(const char* name) override
    {
        writer.Note(std::string("GetCrosshair ") + name);
        return crosshair;
    }
    HUDOverheadMap* GetOverheadMap() override { return overheadMap; }
    HUDRadar* GetRadar() override { return radar; }
    void Colorize(const UIColor& color) override
    {
        // The colour is first formatted as wide text by the UI library's own formatter and then
        // narrowed, so the journal shows it in the form UIFormatColor gives.
        UIString text;
        UIFormatColor(text, color);
        writer.Note("Colorize " + UIWideToNarrow(text));
    }
    // Writes two values as "a,b"; bools convert to 1 and 0, so showing the radar with even unset
    // gives "SetRadarVisible 1,0". It is static and public because FakeWindow uses it too.
    static std::string Pair(int32_t a, int32_t b) { return std::to_string(a) + "," + std::to_string(b); }
    float frameRate = -1.0f;
    float fieldOfView = -1.0f;
    bool openPane = false;
    bool characterPane = false;
    bool playerPane = false;
    bool cursorShown = false;
    bool okDialog = false;
    HUDOverheadMap* overheadMap = nullptr;
    HUDRadar* radar = nullptr;
    Crosshair* crosshair = nullptr;
    // What the HUD window base reaches, null unless a test gives them.
    UIPage* page = nullptr;
    HUDMinimizeBar* minimizeBar = nullptr;
};

// The help window bound to its page as the real one is, recording what the controller asks of it.
class FakeHelp final : public HelpUI {
public:
    FakeHelp(VorlaneUIJournal& journal, std::string owner) : writer{journal, std::move(owner)} {}
    ~FakeHelp() override { writer.Note("deleted"); }
    bool Attach(UIPage* page) override
    {
        // Noted before the base class binds the page, so the line is there even if the binding
        // fails, and it comes ahead of anything the binding itself causes to be written.
        writer.Note("Attach " + (page ? page->GetName() : std::string("null")));
        return HUDWindow::Attach(page);
    }
    bool SetVisible(bool visible) override
    {
        // Shows or hides the page the base class holds, with no journal line; a test looks at the
        // page's visibility instead. Without a page nothing happens and the answer is still true.
        if (UIPage* page = GetPage())
            page->SetVisible(visible);
        return true;
    }
    void ShowTopic(const UIString& topic, bool flag) override
    {
        std::string narrow;
        WideToNarrow(topic, narrow);
        // The flag follows the topic as 1 or 0, so topic "Keys" with the flag set reads "ShowTopic
        // Keys 1".
        writer.Note("ShowTopic " + narrow + " " + std::to_string(flag));
    }
    JournalWriter writer;
};

// The options window over its page, recording what the controller asks of it; it takes no focus, fills
// nothing and leaves the keyboard alone.
class FakeWindow final : public VideoOptionsUI {
public:
    FakeWindow(VorlaneUIJournal& journal, std::string owner) : writer{journal, std::move(owner)} {}
    ~FakeWindow() override
    {
        writer.Note("deleted");
        // Attach sets mPage directly without the base class's binding, so it is cleared here,
        // before the base destructor runs and could take the page for one it had bound.
        mPage = nullptr; // never bound
    }
    bool Attach(UIPage* page) override
    {
        // The parameter hides the member of the same name, hence this->. The fake keeps its own
        // pointer next to mPage for SetVisible and for tests to read.
        this->page = page;
        // Assigned by hand in place of calling the base class's Attach, so inherited code that
        // reads mPage finds the page while the real window's set-up is left out. The destructor
        // has to undo this.
        mPage = page;
        writer.Note("Attach " + (page ? page->GetName() : std::string("null")));
        return true;
    }
    bool SetVisible(bool visible) override
    {
        // Works on the fake's own pointer and tolerates null, so the window can be shown or hidden
        // before a page is attached.
        if (page != nullptr)
            page->SetVisible(visible);
        return true;
    }
    void OnShow(UIWidget*) override {}
    void OnHide(UIWidget*) override {}
    void Update(uint32_t) override { ++updates; }
    // The tab and the front-end flag share one field: tab 2 opened from the front end is "Open
    // 2,1".
    void Open(int32_t tab, bool frontEnd) override { writer.Note("Open " + FakeHUD::Pair(tab, frontEnd)); }
    KeyMapUI* GetKeyMapUI() override { return keyMapUI; }
    JournalWriter writer;
    UIPage* page = nullptr;
    KeyMapUI* keyMapUI = nullptr;
    int updates = 0;
};

// A world client that opens nothing: Init is replaced entirely, the connection state is a flag,
// and incoming bytes are kept rather than dispatched.
class FakeVlComm final : public VlComm {
public:
    explicit FakeVlComm(VorlaneUIJournal& journal) : writer{journal, "vlcomm"} {}
    ~FakeVlComm() override { writer.Note("deleted"); }
    bool Init(bool offline) override
    {
        // The base class's Init is deliberately not called, so no connection object is set up by
        // it. The line ends in 1 for an offline start and 0 for an online one.
        writer.Note("Init " + std::to_string(offline));
        return true;
    }
    void Update(uint32_t ms) override { ++updates, lastUpdate = ms; }
    // False until the test sets it; neither Init nor OnReceive changes it.
    bool IsConnected() const override { return connected; }
    void OnReceive(const uint8_t* bytes, int32_t length) override
    {
        // Copies the bytes, so the caller's buffer may be reused at once. The length must not be
        // negative and must lie within the buffer, as both ends of the range are computed from it.
        received.emplace_back(bytes, bytes + length);
    }
    JournalWriter writer;
    bool connected = false;
    int updates = 0;
    uint32_t lastUpdate = 0;
    std::vector<std::vector<uint8_t>> received;
};

class FakeGame final : public VorlaneGame {
public:
    explicit FakeGame(VorlaneUIJournal& journal) : VorlaneGame(StandIn{}, StandInParts()), writer{journal, "game"} {}
    ~FakeGame() override { writer.Note("deleted"); }
    // Keeps each step's length in order, which lets a test check both the number of updates and
    // the seconds passed to them.
    void Update(float seconds) override { updates.push_back(seconds); }
    void ProcessInput(KeyMapManager&) override { ++inputs; }
    void OnActionPressed(int32_t action) override
    {
        writer.Note("OnActionPressed " + std::to_string(action));
    }
    void UseQuickSlot(int32_t slot) override { writer.Note("UseQuickSlot " + std::to_string(slot)); }
    ClientGameObject* GetControlledObject() override { return controlled; }
    GameObject* GetPlayerObject() override { return player; }
    bool IsTrainingMode() override { return trainingMode; }
    void RequestRelease() override { writer.Note("RequestRelease"); }
    bool IsPlayerInStationVehicle() override { return stationVehicle; }
    bool IsPlayerDeadOrWaiting() override { return deadOrWaiting; }
    bool IsOffline() override { return offline; }
    bool IsHeld() override { return false; }
    void RenderObjects(const ViewState&, float) override { writer.Note("RenderObjects"); }
    void DrawNameplates() override { writer.Note("DrawNameplates"); }
    void OnBeginZoning() override { writer.Note("OnBeginZoning"); }
    // Answers a guid from objectsByGuid through a client object made on first request. Unknown
    // guids and guids mapped to null give null. Asking again returns the same pointer as long as
    // the mapping is unchanged, so callers can compare pointers between calls.
    ClientGameObject* GetObjectByGuid(uint16_t guid) override
    {
        auto found = objectsByGuid.find(guid);
        if (found == objectsByGuid.end() || found->second == nullptr)
            return nullptr;
        // operator[] adds an empty slot on the first request. Taking it by reference lets the
        // assignment below fill the cache itself, so the returned pointer stays owned by the game.
        std::unique_ptr<GuidClientObject>& client = m_clients[guid];
        // If the test has mapped the guid to another object since, the old client object would
        // still lead to the previous one, so it is replaced. That destroys it: a pointer returned
        // earlier for this guid is no longer valid afterwards.
        if (!client || client->GetGameObject() != found->second)
            client = std::make_unique<GuidClientObject>(found->second);
        return client.get();
    }
    EmpireIncentives GetEmpireIncentives(int32_t empire) override
    {
        // The range check guards the three-element array. Empires 0 to 2 read their entry; a
        // negative number or 3 and above gives default incentives.
        return empire >= 0 && empire < 3 ? incentives[empire] : EmpireIncentives{};
    }
    ClientGameObject* CreateLocalObject(const char* className, const Vector3d&, const EulerAngles16&,
                                        uint32_t) override
    {
        writer.Note(std::string("CreateLocalObject ") + className);
        // The position, the angles and the last argument are ignored; only the class name reaches
        // the journal and the test's function. Without that function the caller gets null, so this
        // also exercises its failure path.
        return makeLocalObject ? makeLocalObject(className) : nullptr;
    }
    // Only noted: the object is neither destroyed nor removed from objectsByGuid.
    void DetachFromWorld(ClientGameObject*) override { writer.Note("DetachFromWorld"); }
    ClientGameObjectManager* GetClientObjectManager() override { return clientObjects; }
    JournalWriter writer;
    // Makes the game's local objects; none without it.
    std::function<ClientGameObject*(const char*)> makeLocalObject;
    ClientGameObjectManager* clientObjects = nullptr;
    // The game objects the game knows by guid; it answers each through a plain client object.
    std::map<uint16_t, GameObject*> objectsByGuid;
    EmpireIncentives incentives[3];
    std::vector<float> updates;
    int inputs = 0;
    ClientGameObject* controlled = nullptr;
    // The player's object, and whether the zone is a training zone.
    GameObject* player = nullptr;
    bool trainingMode = false;
    bool offline = false;
    bool deadOrWaiting = false;
    bool stationVehicle = false;

private:
    // A client object that is only its game object.
    class GuidClientObject final : public StillClientObject {
    public:
        explicit GuidClientObject(GameObject* object) : StillClientObject(object) {}
        // Answers yes to kind 0 alone, so code that asks for any other kind treats the object as
        // not being one.
        bool IsKindOf(int32_t kind) override { return kind == 0; }
    };
    // Owns the client objects handed out by GetObjectByGuid. An entry stays when its guid is taken
    // out of objectsByGuid, and is used again if the same object is put back.
    std::map<uint16_t, std::unique_ptr<GuidClientObject>> m_clients;
};

class FakeCameraManager final : public CameraManager {
public:
    explicit FakeCameraManager(VorlaneUIJournal& journal) : writer{journal, "camera"} {}
    ~FakeCameraManager() override { writer.Note("deleted"); }
    void Register() override { writer.Note("Register"); }
    // Accepts any number and returns the mode that was set before, so a caller can restore it.
    // From the initial mode, SetMode(3) returns 1 and a following SetMode(1) returns 3.
    int32_t SetMode(int32_t m) override
    {
        writer.Note("SetMode " + std::to_string(m));
        const int32_t old = mode;
        mode = m;
        return old;
    }
    int32_t GetMode() override { return mode; }
    // Mode 1 is the one mode that doesn't count as a free camera. GetCamera uses the same test for
    // its result, so the two must change together.
    bool IsFreeCamera() override { return mode != 1; }
    int32_t HandleKey(int32_t key) override
    {
        keys.push_back(key);
        // Zero tells the caller the key was used up; otherwise the key goes back unchanged for
        // further handling. It is recorded in keys either way.
        return consumeKeys ? 0 : key;
    }
    void SetTarget(const Vector3d&, const EulerAngles16&, bool) override { writer.Note("SetTarget"); }
    bool UpdateDeathCamera(float, const Vector3d&, const EulerAngles16&) override { return true; }
    // Fills both outputs in every mode, the angles with their default value, but returns true only
    // for a mode other than 1. A caller that ignores the result would therefore still see
    // cameraPosition.
    bool GetCamera(Vector3d& position, EulerAngles16& angles) override
    {
        position = cameraPosition;
        angles = {};
        return mode != 1;
    }
    Vector3d GetPlayerPosition() override { return {}; }
    JournalWriter writer;
    int32_t mode = 1;
    bool consumeKeys = false;
    std::vector<int32_t> keys;
    Vector3d cameraPosition;
};

class FakeWorld final : public VorlaneEngine {
public:
    // The base engine gets null for both arguments, so inherited behaviour that needs them can't
    // be relied on; a test that reaches further into the world needs another override here.
    explicit FakeWorld(VorlaneUIJournal& journal) : VorlaneEngine(nullptr, nullptr), writer{journal, "world"}
    {
    }
    ~FakeWorld() override { writer.Note("deleted"); }
    void Render(CameraView& camera, float) override
    {
        writer.Note("Render");
        // The position is copied because the camera belongs to the caller and may change or go
        // away after the frame.
        cameraPosition = camera.position;
    }
    void Update(float seconds, WorldRenderOwner* frame) override
    {
        writer.Note("Update");
        // Calls the owner back at once, after "world Update" is written, so whatever the callback
        // notes follows that line. A null frame means there is nobody to call.
        if (frame != nullptr)
            frame->OnOwnerEvent(seconds);
    }
    // Answers the queued steps one per call, then null.
    const char* LoadMapStep(int32_t* percent) override
    {
        // With steps ("Terrain", 40) and ("Objects", 100) queued, the first call returns "Terrain"
        // and sets 40, the second "Objects" and 100, and the third returns null. That last call
        // leaves percent untouched, so the caller must not read it as progress.
        if (loadSteps.empty())
            return nullptr;
        // The text is taken out of the queue before pop_front destroys its entry. The member then
        // keeps it alive for the returned pointer, which is good until the next step replaces the
        // text or the world is deleted.
        m_status = loadSteps.front().first;
        *percent = loadSteps.front().second;
        loadSteps.pop_front();
        return m_status.c_str();
    }
    JournalWriter writer;
    // Where the last frame's camera stood.
    Vector3d cameraPosition;
    // The map load's status texts and percentages still to come.
    std::deque<std::pair<std::string, int32_t>> loadSteps;

private:
    std::string m_status;
};

// Keeps the eye position and time of the latest update and counts the calls; it has no journal.
// lastSeconds is -1 until the first update.
class FakeWeather final : public WeatherManager {
public:
    void Update(const Vector3d& eye, float seconds) override
    {
        lastEye = eye;
        lastSeconds = seconds;
        ++updates;
    }
    Vector3d lastEye;
    float lastSeconds = -1.0f;
    int updates = 0;
};

// The command handler's tokens (registered when a parser exists), with none of its commands carried out.
class FakeUICommands final : public UICommands {
public:
    FakeUICommands(VorlaneUI& controller, VorlaneUIJournal& journal)
        : UICommands(controller), writer{journal, "commands"}
    {
    }
    ~FakeUICommands() override { writer.Note("deleted"); }
    void CommandCallback(int, const std::vector<std::string>&) override {}
    JournalWriter writer;
};

// One class stands in for both the first-person view and the fade overlay, and the owner name
// tells their lines apart: "firstperson Render" against "fade Draw ...". Each use makes its own
// object and leaves the other base's calls idle.
class FakeOwned final : public VorlaneFirstPerson, public FadeOverlay {
public:
    // A first-person view that makes nothing of its own: every call is noted.
    FakeOwned(VorlaneUIJournal& journal, std::string owner)
        : VorlaneFirstPerson(false), writer{journal, std::move(owner)}
    {
    }
    ~FakeOwned() override { writer.Note("deleted"); }
    bool Initialize() override
    {
        writer.Note("Initialize");
        return true;
    }
    bool ProcessAnims(float) override
    {
        writer.Note("ProcessAnims");
        return true;
    }
    void Render(const Vector3d&, const Vector3d&, const EulerAngles16&, float) override
    {
        writer.Note("Render");
    }
    void SetRunning(bool running) override { writer.Note("SetRunning " + std::to_string(running)); }
    void SetMoving(bool moving) override { writer.Note("SetMoving " + std::to_string(moving)); }
    void SetChamberOpen(bool open) override { writer.Note("SetChamberOpen " + std::to_string(open)); }
    void Draw(float percent, float size, uint32_t first, uint32_t second) override
    {
        // snprintf cuts the text off at the buffer's size instead of overrunning it. A percent of
        // 0.5, size 64 and colours 0xFF000000 and 0 give "Draw 0.50 64.0 FF000000 00000000", so
        // small differences in the floats are rounded away.
        char text[96];
        std::snprintf(text, sizeof(text), "Draw %.2f %.1f %08X %08X", percent, size, first, second);
        writer.Note(text);
    }
    JournalWriter writer;
};

class FakeUIScriptEngine final : public UIScriptEngine {
public:
    explicit FakeUIScriptEngine(VorlaneUIJournal& journal) : writer{journal, "scripts"} {}
    ~FakeUIScriptEngine() override { writer.Note("deleted"); }
    bool Run(std::string_view script, UIWidget*, std::string&) override
    {
        // Notes the script's text instead of running it and reports success. The error string is
        // left as the caller passed it.
        writer.Note("Run " + std::string(script));
        return true;
    }
    JournalWriter writer;
};

// Observation requests, as "observe <event>" / "stop <event>" for every object and "observe <event> on" /
// "stop <event> on" for one; Raise hands an event to those observing it from every object.
class FakeObjectServices final : public GameObjectServices {
public:
    explicit FakeObjectServices(VorlaneUIJournal& journal) : writer{journal, "objects"} {}
    void StartObservingEvent(GameObjectObserver* observer, int32_t id) override
    {
        writer.Note("observe " + std::to_string(id));
        // A multimap keeps repeated registrations apart, so an observer that starts twice for one
        // event is stored twice, is called twice by Raise, and has to stop twice.
        eventObservers.insert({id, observer});
    }
    void StopObservingEvent(GameObjectObserver* observer, int32_t id) override
    {
        writer.Note("stop " + std::to_string(id));
        // Removes at most one registration of this observer, the oldest. The stop is noted above
        // even when none matches, so the journal shows the request rather than its effect.
        for (auto [at, end] = eventObservers.equal_range(id); at != end; ++at)
            if (at->second == observer) {
                eventObservers.erase(at);
                // Needed right after the erase: it has invalidated the iterator, and the loop's
                // increment would use it.
                break;
            }
    }
    void Raise(const GameObjectEvent& event)
    {
        // The observers are copied out first, because a notified observer may start or stop
        // observing and so change the map being walked. One that is removed during the round is
        // still called from the copy, so it must stay alive until Raise returns.
        std::vector<GameObjectObserver*> observers;
        for (auto [at, end] = eventObservers.equal_range(event.id); at != end; ++at)
            observers.push_back(at->second);
        for (GameObjectObserver* observer : observers)
            observer->NotifyObjectChanged(event);
    }
    void StartObservingObject(GameObjectObserver*, GameObject*, int32_t id) override
    {
        // The request for a single object is only noted, with neither observer nor object kept, so
        // Raise doesn't reach it. A test that wants such an event calls the observer directly.
        writer.Note("observe " + std::to_string(id) + " on");
    }
    void StopObservingObject(GameObjectObserver*, GameObject*, int32_t id) override
    {
        writer.Note("stop " + std::to_string(id) + " on");
    }
    bool IsKindOf(GameObject*, int32_t) override { return false; }
    ClientGameObject* GetClientObject(GameObject*) override { return nullptr; }
    std::span<const int32_t> GetActiveStack(ClientGameObject*) override { return {}; }
    JournalWriter writer;
    // The observers are not owned. One has to stop observing before it is destroyed, or a later
    // Raise calls through a dead pointer.
    std::multimap<int32_t, GameObjectObserver*> eventObservers;
};

// Makes every part as a recording fake ("create <part>" in the journal) and keeps pointers to them; the
// start-up labels go to the journal as "step <label>". Without files the root page is missing. The widget
// factories, the world's seams and the key-mapping page stay the plain parts' nulls.
class FakeVorlaneUIParts : public PlainVorlaneUIParts {
public:
    // Puts the root markup in the memory file source under the name "ui_root.ui". A test may add
    // further files before the controller starts.
    FakeVorlaneUIParts() : objects(journal) { files.Add("ui_root.ui", kVorlaneRootMarkup); }

    void OnStartupStep(const char* label) override { journal.push_back(std::string("step ") + label); }
    FileSource* GetFileSource() override { return &files; }
    GameObjectServices* GetObjectServices() override { return &objects; }
    WeatherManager* GetWeather() override { return &weather; }
    Joystick* GetJoystick() override { return joystick; }
    MissionScript* GetMissionScript() override { return missionScript; }

    std::unique_ptr<CameraManager> CreateCameraManager() override
    {
        // The pattern shared by most of the Create methods: the caller receives ownership, while
        // the member keeps a plain pointer of the fake's own type, through which the test sets
        // answers and reads records.
        return Made("camera", camera, std::make_unique<FakeCameraManager>(journal));
    }
    std::unique_ptr<UICommands> CreateUICommands(VorlaneUI& controller) override
    {
        return Made("commands", commands, std::make_unique<FakeUICommands>(controller, journal));
    }
    std::unique_ptr<VorlaneEngine> CreateWorld() override
    {
        return Made("world", world, std::make_unique<FakeWorld>(journal));
    }
    std::unique_ptr<VorlaneGame> CreateGame() override
    {
        return Made("game", game, std::make_unique<FakeGame>(journal));
    }
    std::unique_ptr<PageHandler> CreateSplashScreen() override { return Handler("splash", splash); }
    std::unique_ptr<LoadingUI> CreateLoading() override
    {
        return Made("loading", loading, std::make_unique<FakeLoadingUI>(journal, "loading"));
    }
    std::unique_ptr<PageHandler> CreateCredits() override { return Handler("credits", credits); }
    std::unique_ptr<LoginUI> CreateLogin() override
    {
        return Made("login", login, std::make_unique<FakeLoginUI>(journal, "login"));
    }
    std::unique_ptr<SelectServerUI> CreateSelectServer() override
    {
        return Made("selectserver", selectServer,
                    std::make_unique<FakeSelectServerUI>(journal, "selectserver"));
    }
    std::unique_ptr<PageHandler> CreateSelectEmpire() override
    {
        return Handler("selectempire", selectEmpire);
    }
    std::unique_ptr<InstantActionUI> CreateInstantAction() override
    {
        return Made("instantaction", instantAction,
                    std::make_unique<FakeInstantActionUI>(journal, "instantaction"));
    }
    std::unique_ptr<PageHandler> CreateSelectEmpireOffline() override
    {
        return Handler("selectempireoffline", selectEmpireOffline);
    }
    std::unique_ptr<PageHandler> CreateSelectMissionOffline() override
    {
        return Handler("selectmissionoffline", selectMissionOffline);
    }
    std::unique_ptr<WorldCharacterManagementUI> CreateCharacterManagement() override
    {
        return Made("characters", characters,
                    std::make_unique<FakeCharacterManagementUI>(journal, "characters"));
    }
    std::unique_ptr<CreateCharacterUI> CreateCreateCharacter() override
    {
        return Made("createcharacter", createCharacter,
                    std::make_unique<FakeCreateCharacterUI>(journal, "createcharacter"));
    }
    std::unique_ptr<HelpUI> CreateHelp() override
    {
        return Made("help", help, std::make_unique<FakeHelp>(journal, "help"));
    }
    std::unique_ptr<VideoOptionsUI> CreateVideoOptions() override
    {
        return Made("videooptions", videoOptions, std::make_unique<FakeWindow>(journal, "videooptions"));
    }
    std::unique_ptr<HUD> CreateHud() override
    {
        return Made("hud", hud, std::make_unique<FakeHUD>(journal, "hud"));
    }
    std::unique_ptr<VorlaneFirstPerson> CreateFirstPerson(bool startFlag) override
    {
        // Written by hand because the line also carries the flag, as in "create firstperson 1".
        // The flag goes no further; FakeOwned passes false to its base whatever was asked.
        journal.push_back("create firstperson " + std::to_string(startFlag));
        auto made = std::make_unique<FakeOwned>(journal, "firstperson");
        firstPerson = made.get();
        return made;
    }
    std::unique_ptr<VlComm> CreateVlComm() override
    {
        return Made("vlcomm", vlComm, std::make_unique<FakeVlComm>(journal));
    }
    std::unique_ptr<UIScriptEngine> CreateScriptEngine() override
    {
        return Made("scripts", scripts, std::make_unique<FakeUIScriptEngine>(journal));
    }
    std::unique_ptr<FadeOverlay> CreateFadeOverlay() override
    {
        // The same fake as the first-person view, here handed over as its FadeOverlay base; the
        // owner name "fade" marks its lines.
        return Made("fade", fade, std::make_unique<FakeOwned>(journal, "fade"));
    }

    // Declared first, so it is destroyed after the other members. Whatever owns the created fakes
    // must be gone before this object is, since each of them writes its "deleted" line here.
    VorlaneUIJournal journal;
    MemoryFileSource files;
    FakeObjectServices objects;
    FakeWeather weather;
    // From here on, pointers to fakes owned by whoever asked for them. Each is null until its
    // Create method runs, points at the newest one if it runs again, and is not cleared when the
    // owner deletes the fake, so check for the "deleted" line before using one late in a test.
    FakeCameraManager* camera = nullptr;
    FakeUICommands* commands = nullptr;
    FakeWorld* world = nullptr;
    FakeGame* game = nullptr;
    FakePageHandler* splash = nullptr;
    FakeLoadingUI* loading = nullptr;
    FakePageHandler* credits = nullptr;
    FakeLoginUI* login = nullptr;
    FakeSelectServerUI* selectServer = nullptr;
    FakePageHandler* selectEmpire = nullptr;
    FakeInstantActionUI* instantAction = nullptr;
    FakePageHandler* selectEmpireOffline = nullptr;
    FakePageHandler* selectMissionOffline = nullptr;
    FakeCharacterManagementUI* characters = nullptr;
    FakeCreateCharacterUI* createCharacter = nullptr;
    FakeHelp* help = nullptr;
    FakeWindow* videoOptions = nullptr;
    FakeHUD* hud = nullptr;
    FakeOwned* firstPerson = nullptr;
    FakeVlComm* vlComm = nullptr;
    FakeUIScriptEngine* scripts = nullptr;
    FakeOwned* fade = nullptr;
    // This and the mission script are supplied by the test and not owned; with null the controller
    // runs without them.
    Joystick* joystick = nullptr;
    MissionScript* missionScript = nullptr;

private:
    template <class Fake, class Made>
    std::unique_ptr<Made> MadeAs(const char* name, Fake*& keep, std::unique_ptr<Fake> made)
    {
        journal.push_back(std::string("create ") + name);
        keep = made.get();
        return made;
    }
    // Notes the creation, keeps the plain pointer and passes ownership on. The argument is built
    // before the call, so anything a fake wrote while being constructed would precede its "create"
    // line. Fake is deduced from both parameters, so the kept pointer must have exactly the made
    // type; the conversion to the interface happens in the caller's return.
    template <class Fake>
    std::unique_ptr<Fake> Made(const char* name, Fake*& keep, std::unique_ptr<Fake> made)
    {
        journal.push_back(std::string("create ") + name);
        // Taken while made still owns the object; after the return the local pointer is empty.
        keep = made.get();
        return made;
    }
    std::unique_ptr<PageHandler> Handler(const char* name, FakePageHandler*& keep)
    {
        // The name serves twice, in the creation line and as the owner of the later ones: "create
        // credits" is followed by lines such as "credits Detach".
        return Made(name, keep, std::make_unique<FakePageHandler>(journal, name));
    }
};

} // namespace testkit
