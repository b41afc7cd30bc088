// The character creation page from the shipped markup: the name typed under the name rules, sex, heads and
// voices, the preview avatar, the creation request read at a loopback world server and the server's answers.
#include "game_objects/definitions/AvatarProperties.h"
#include "game_objects/definitions/GameObjectProperties.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/GameObjectEvent.h"
#include "messages/CharacterMessages.h"
#include "messages/LoginMessages.h"
#include "platform/audio/RecordingSoundLibrary.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/net/LoopbackNet.h"
#include "testkit/net/LoopbackWorldServer.h"
#include "testkit/vlclient/FrontEndHarness.h"
#include "testkit/vlclient/StillAudioHost.h"
#include "udp/UdpManager.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIPage.h"
#include "ui/core/UIText.h"
#include "ui/core/UITextbox.h"
#include "ui/widgets/UIButton.h"
#include "ui/widgets/UICheckbox.h"
#include "ui/widgets/UIGrid.h"
#include "ui/widgets/UIImage.h"
#include "utils/DatabaseManager.h"
#include "utils/PackFile.h"
#include "vlclient/comm/NetConnection.h"
#include "vlclient/objects/ClientAvatar.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/shell/Audio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using testkit::FrontEndHarness;

namespace {

using Bytes = std::vector<uint8_t>;

std::string Narrow(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text)
        out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

// The preview avatar's client object: an avatar of the game, recording what the page asks of it.
class PreviewClient final : public ClientAvatar {
public:
    explicit PreviewClient(GameObject* object) : ClientAvatar(object) {}
    bool IsKindOf(int32_t kind) override { return kind == 0 || kind == 1; }
    bool PlayEmote(int32_t emote) override
    {
        emotes.push_back(emote);
        return true;
    }
    // std::to_string writes six decimals, so a speed of 1 is recorded as "walkforward_base
    // 1.000000", the form the preview test compares with.
    bool TriggerAnimation(const char* name, float speed) override
    {
        animations.push_back(std::string(name) + " " + std::to_string(speed));
        return true;
    }
    // Counts the call without passing it to the base class, so no animation is run in these tests.
    void ProcessAnims(float) override { ++animationSteps; }

    std::vector<int32_t> emotes;
    std::vector<std::string> animations;
    int animationSteps = 0;
};

// Stands in for the object manager without making or freeing anything; the fixture owns the
// avatars that the page believes it removes.
class RecordingObjectManager final : public ClientGameObjectManager {
public:
    // The pointer is noted and the object left alive, so a test can still compare it with
    // made.back() after the page has let it go.
    void RemoveObject(GameObject* object, bool recursive) override { removed.push_back({object, recursive}); }
    void Update(float) override {}
    GameObject* CreateLocalGameObject(InternedName, const Vector3d&, const EulerAngles16&) override
    {
        return nullptr;
    }
    GameProperties* GetGlobalProperties(InternedName) override { return nullptr; }
    GameObjectProperties* GetGameObjectProperties(InternedName) override { return nullptr; }
    std::vector<std::pair<GameObject*, bool>> removed;
};

// Runs the creation page with recorded sound, avatars made on request and, after ConnectWorld(), a
// real loopback connection. The page reaches these through raw pointers in frontEndParts and
// game(), so the fixture has to keep them alive until the UI is gone.
class CreateCharacterTest : public FrontEndHarness {
protected:
    void SetUp() override
    {
        FrontEndHarness::SetUp();
        clock.ticks = 1000;
        // The current directory belongs to the whole process; it is kept here so that TearDown()
        // can put it back for the tests that follow.
        m_start = platform::CurrentDirectory();
        // Must come before the samples are written: the stream below opens them by bare name,
        // while the pack builder is given the full path in this same directory.
        ASSERT_TRUE(platform::ChangeDirectory(engine.directory.Path()));
        // Voice samples in a pack, where the sound service finds them.
        auto builder = GetPackFactory()->NewBuilder("voices", 2);
        for (const char* name : {"VVW_male_03.wav", "VVE_male_02.wav", "VVW_female_01.wav"}) {
            std::ofstream(name, std::ios::binary) << "RIFF sample";
            builder->AddFile(InternedName(name), engine.directory.File(name));
        }
        // The pack has to be written out before the next line can open it by name.
        builder->Write();
        DatabaseManager::Instance()->OpenPack("voices", engine.directory.Path().c_str());
        audio = std::make_unique<Audio>(sounds, host);
        frontEndParts.audio = audio.get();
        Start();
        game().clientObjects = &objects;
        // Stands in for the game's object factory. Every call adds one avatar and one client at
        // the same position of the two vectors, with ids from 100 upwards, and returns an unowned
        // pointer. All avatars share the one properties object, so its name is that of the latest
        // class asked for.
        game().makeLocalObject = [this](const char* className) -> ClientGameObject* {
            properties.name = InternedName(className);
            made.push_back(std::make_unique<Avatar>(&properties, static_cast<uint16_t>(100 + made.size())));
            previews.push_back(std::make_unique<PreviewClient>(made.back().get()));
            return previews.back().get();
        };
    }
    // The UI goes first, while the audio and the preview objects that its pages point to still
    // exist; the audio follows. The vectors of avatars and clients die later still, with the
    // fixture itself.
    void TearDown() override
    {
        ui.reset();
        audio.reset();
        DatabaseManager::Destroy(); // the voices pack goes with it, so no later test finds it open
        platform::ChangeDirectory(m_start);
        FrontEndHarness::TearDown();
    }

    testkit::FakeGame& game() const { return *frontEndParts.game; }
    CreateCharacterUIPage& Page() const { return *frontEndParts.createPage; }
    // Shows the page afresh: every show resets the form.
    void Show()
    {
        // Opening another page first takes the creation page off the screen, so the second call is
        // a real show even when the form was already open.
        ui->FindPopup("SelectEmpire");
        ui->FindPopup("CreateCharacter");
    }
    // The cast is unchecked: Widget and the type constant have to name the same kind of widget.
    template <class Widget> Widget* Find(const std::string& path, int type) const
    {
        return static_cast<Widget*>(ui->FindObject("CreateCharacter." + path, type));
    }
    UITextbox* NameBox() const { return Find<UITextbox>("CharacterView.Name", UITypeTextbox); }
    UIButton* Next() const { return Find<UIButton>("FrontendBasic.NextButton", UITypeButton); }
    UIGrid* Grid() const { return Find<UIGrid>("Heads.HeadGrid", UITypeGrid); }
    std::string Name() const { return Narrow(NameBox()->GetLocalText()); }
    // Clicks the box to give it the keyboard, then sends each UTF-16 unit as a character message
    // of its own. Nothing is filtered here, so whatever is missing from the box afterwards was
    // refused by the code under test. A failed click ends this helper but not the calling test.
    void TypeUnits(const std::u16string& text)
    {
        ASSERT_TRUE(Click("CreateCharacter.CharacterView.Name"));
        for (char16_t c : text) {
            UIMessage message;
            message.type = UIMessageCharacter;
            message.key = c;
            UIManager::Instance().ProcessMessage(message);
        }
    }
    static std::string Localized(const char* key)
    {
        return Narrow(VorlaneStringMap::Instance()->Lookup(key));
    }
    std::string ActivePage() const
    {
        std::string name;
        ui->GetActivePageName(name);
        return name;
    }
    // An empty result can mean that no dialog is up or that the dialog has no text, so tests that
    // need the difference ask GetTopDialog() themselves.
    std::string TopDialogText() const
    {
        UIText* text = nullptr;
        if (ui->GetTopDialog(nullptr, &text) == nullptr || text == nullptr)
            return "";
        return Narrow(text->GetLocalText());
    }
    // Clicks the cell of the head grid, scrolled so that its row is in view.
    void ClickHead(int column, int row)
    {
        const UIPoint cell = Grid()->GetCellSize();
        // Puts the wanted row at the top edge, which is why the click below can use half a cell
        // for y whatever the row. It suits rows that the grid can scroll that far: a row near the
        // end may never reach the top.
        Grid()->SetScrollLocation({0, row * cell.y});
        Frame(1000);
        // Aims at the middle of the cell: for column 3 that is three and a half cell widths from
        // the left.
        ASSERT_TRUE(ClickAt("CreateCharacter.Heads.HeadGrid", column * cell.x + cell.x / 2, cell.y / 2));
    }
    // Searches from the given index on, so a test can take the journal's size as a mark and ignore
    // earlier entries. The mark must not exceed the journal's present size.
    bool Journaled(const std::string& line, size_t from = 0) const
    {
        return std::find(frontEndParts.journal.begin() + static_cast<long>(from), frontEndParts.journal.end(),
                         line) != frontEndParts.journal.end();
    }

    // Connects the world client to a loopback world server; what it sends is read there.
    void ConnectWorld()
    {
        VlComm* comm = ui->GetVlComm();
        // Init() is called just when there is no connection object yet, so one that already exists
        // is kept.
        if (comm->GetConnection() == nullptr) {
            ASSERT_TRUE(comm->Init(false));
        }
        // Both ends are registered as a pump and a socket, since client and server share this
        // thread and each needs its turn while the other waits. The client's socket is looked up
        // at each call because the connection may not exist yet or may be replaced; -1 stands for
        // none.
        net.Add([comm] { comm->Update(0); },
                [comm] {
                    NetConnection* c = comm->GetConnection();
                    return c && c->Manager() ? c->Manager()->SocketHandle() : -1;
                });
        net.Add([this] { world.Pump(); }, [this] { return world.Socket(); });
        ConnectToWorldMessage there("alpha", world.Port(), "127.0.0.1");
        const Bytes order = testkit::LoopbackServer::Frame({&there});
        // Hands the client the order to change to the world server directly, framed as if it had
        // arrived from the network, so no login server is needed.
        comm->OnConnectToWorld(order.data(), static_cast<int>(order.size()));
        ASSERT_TRUE(net.RunUntil([&] { return comm->IsConnected() && !world.Received().empty(); }));
        // What the client sent while connecting is counted as seen, so the first call of
        // Requests() starts with what the page sends.
        m_seen = world.Received().size();
    }
    std::vector<Bytes> Requests()
    {
        // The condition is never true, so the loop runs for its full time. That gives an unwanted
        // second request the chance to arrive and be noticed, where stopping at the first would
        // hide it.
        net.RunUntil([] { return false; }, 60);
        std::vector<Bytes> out(world.Received().begin() + static_cast<long>(m_seen), world.Received().end());
        // Moves the mark on, so each call returns just the messages that came since the one
        // before.
        m_seen = world.Received().size();
        return out;
    }
    // Packs the expected request with the game's own message class, so the comparison covers every
    // byte. A change to that class alters both sides alike: this checks the values sent, not a
    // fixed layout.
    static Bytes Request(std::u16string_view name, uint8_t head, uint8_t voice, int32_t gender,
                         int32_t empire)
    {
        CharacterCreateRequestMessage message(name, head, voice, gender, empire);
        message.Pack();
        return Bytes(message.GetBytes(), message.GetBytes() + message.GetByteLength());
    }

    platform::RecordingSoundLibrary sounds;
    testkit::StillAudioHost host{0};
    std::unique_ptr<Audio> audio;
    RecordingObjectManager objects;
    // Order matters from here to previews: members are destroyed in reverse, so the clients go
    // before the avatars they wrap, and the avatars before the properties they point to.
    AvatarProperties properties;
    std::vector<std::unique_ptr<Avatar>> made;
    std::vector<std::unique_ptr<PreviewClient>> previews;
    testkit::LoopbackNet net;
    testkit::LoopbackWorldServer world;

private:
    std::string m_start;
    // Number of messages in world.Received() that Requests() has already handed out or
    // ConnectWorld() has skipped.
    size_t m_seen = 0;
};

// A refused character is dropped and typing goes on: "ab_c" leaves "abc", which is long enough for
// Next. The limit works the same way, so of 32 letters the last is lost and the name stays valid
// at 31.
TEST_F(CreateCharacterTest, TheNameTakesLettersAndDigitsOnlyAndNextWantsThreeToThirtyOne)
{
    const std::string prompt = Localized("@EnterCharacterNameHere");
    struct Case {
        std::u16string typed;
        std::string name; // "<prompt>": the prompt still shows
        bool next;
    } cases[] = {
        {u"a", "a", false},
        {u" ", "<prompt>", false},
        {u"_", "<prompt>", false},
        {u"ab", "ab", false},
        {u"abc", "abc", true},
        {u"ab_c", "abc", true},
        {u"ab c", "abc", true},
        {std::u16string(31, u'x'), std::string(31, 'x'), true},
        {std::u16string(32, u'x'), std::string(31, 'x'), true},
        {u"\u0416\u0443\u043a", "???", true}, // Cyrillic
        {u"ab\u00d7", "ab", false},           // a symbol
    };
    for (const Case& c : cases) {
        Show();
        EXPECT_EQ(Name(), prompt);
        TypeUnits(c.typed);
        // The marker is swapped for the localized prompt here, so the table needs no text from the
        // string map.
        EXPECT_EQ(Name(), c.name == "<prompt>" ? prompt : c.name) << c.name;
        EXPECT_EQ(Next()->IsEnabled(), c.next) << c.name;
    }

    // A key without a character, then a change of the box: the prompt goes and nothing takes its place.
    Show();
    ASSERT_TRUE(Click("CreateCharacter.CharacterView.Name"));
    // Backspace carries no character, yet it must clear the prompt, or "Rex" would be added to it
    // or the prompt taken for a name.
    PressKey(UIMessage::Backspace);
    EXPECT_EQ(Name(), "");
    EXPECT_FALSE(Next()->IsEnabled());
    TypeUnits(u"Rex");
    EXPECT_EQ(Name(), "Rex");
    EXPECT_TRUE(Next()->IsEnabled());
}

TEST_F(CreateCharacterTest, SexChoosesTheHeadGridAndResetsTheVoice)
{
    Show();
    auto* male = Find<UICheckbox>("Male", UITypeCheckbox);
    auto* female = Find<UICheckbox>("Female", UITypeCheckbox);
    EXPECT_TRUE(male->IsChecked());
    EXPECT_EQ(Grid()->GetCellCount(), (UIPoint{5, 11}));
    ASSERT_TRUE(Click("CreateCharacter.SoundPage.Voice2Text"));
    // Widgets count voices from 0 and the page from 1, so Voice2Text gives 3. Choosing a voice
    // other than the first also makes the later reset to 1 visible.
    EXPECT_EQ(Page().GetVoice(), 3);

    for (int round = 0; round < 2; ++round) { // the second click changes nothing
        Frame(1000);
        ASSERT_TRUE(Click("CreateCharacter.Female"));
        EXPECT_TRUE(female->IsChecked());
        EXPECT_FALSE(male->IsChecked());
        EXPECT_EQ(Page().GetGender(), 2);
        EXPECT_EQ(Grid()->GetCellCount(), (UIPoint{5, 10}));
        // The two sexes differ in their data source as well as in the number of rows, 11 for male
        // heads and 10 for female ones.
        EXPECT_EQ(Grid()->GetDataSource(), ui->FindObject("/DataSources.FemaleHeads", UITypeDataSource));
        UIPoint location;
        ASSERT_TRUE(UIGrid::GetItemLocation(Grid()->GetSelectedItem(), location));
        EXPECT_EQ(location, (UIPoint{0, 0}));
        EXPECT_EQ(Page().GetVoice(), 1);
        for (int i = 0; i < 5; ++i) {
            const std::string key = "@FemaleVoice" + std::to_string(i);
            auto* label = Find<UIButton>("SoundPage.Voice" + std::to_string(i) + "Text", UITypeButton);
            EXPECT_EQ(Narrow(label->GetLocalText()), Localized(key.c_str()));
            EXPECT_EQ(Find<UICheckbox>("SoundPage.Voice" + std::to_string(i), UITypeCheckbox)->IsChecked(),
                      i == 0);
        }
    }

    // Column 3, row 7: the row in the low four bits, the column above them.
    ClickHead(3, 7);
    // 3 * 16 + 7 = 55. Both grids have at most 11 rows, so the row fits in four bits and cannot
    // spill into the column.
    EXPECT_EQ(Page().GetHead(), 55);
    EXPECT_EQ(static_cast<Avatar*>(made.back().get())->GetFace(), 55u);
    EXPECT_EQ(static_cast<Avatar*>(made.back().get())->GetSex(), 2);
    // A head half below the view scrolls the grid just enough to show its row.
    const int32_t cell = Grid()->GetCellSize().y;
    // Places the bottom edge of the view half a cell short of the end of row 9, the last one, so
    // its lower half is cut off.
    const int32_t scroll = 10 * cell - Grid()->GetHeight() - cell / 2;
    Grid()->SetScrollLocation({0, scroll});
    Frame(1000);
    // A quarter cell above the bottom edge is 9.25 cells down the content, which is row 9, and x
    // falls in column 1: 1 * 16 + 9 = 0x19. The grid then has to move by the missing half cell and
    // no further.
    ASSERT_TRUE(ClickAt("CreateCharacter.Heads.HeadGrid", cell + cell / 2, Grid()->GetHeight() - cell / 4));
    EXPECT_EQ(Page().GetHead(), 0x19);
    EXPECT_EQ(Grid()->GetScrollLocation().y, 10 * cell - Grid()->GetHeight());
}

TEST_F(CreateCharacterTest, AVoiceChosenWhileItsSamplePlaysIsOnlyChosen)
{
    Show();
    ASSERT_TRUE(Click("CreateCharacter.SoundPage.Voice2Text"));
    const platform::QuickHandle first = audio->GetSampleHandle(InternedName("VVW_male_03.wav"));
    ASSERT_NE(first, 0u);
    EXPECT_EQ(sounds.Quick(first)->plays, 1);
    // The sample comes with an emote on the preview avatar, so the list of emotes also shows how
    // many times a voice was really played.
    EXPECT_EQ(previews.back()->emotes, std::vector<int32_t>{4});

    // Still playing: the choice moves, nothing more plays.
    sounds.ClearCalls();
    Frame(1000);
    ASSERT_TRUE(Click("CreateCharacter.SoundPage.Voice4"));
    EXPECT_EQ(Page().GetVoice(), 5);
    EXPECT_TRUE(Find<UICheckbox>("SoundPage.Voice4", UITypeCheckbox)->IsChecked());
    EXPECT_FALSE(Find<UICheckbox>("SoundPage.Voice2", UITypeCheckbox)->IsChecked());
    EXPECT_EQ(sounds.CallsStartingWith("QuickPlay"), std::vector<std::string>{});
    EXPECT_EQ(Find<UIButton>("SoundPage.Voice4Text", UITypeButton)->GetStyle(),
              ui->FindObject("/Buttons.FrontendButton.selected", UITypeButtonStyle));

    // Once it has ended the next choice plays the next row.
    sounds.FinishQuick(first);
    Frame(1000);
    ASSERT_TRUE(Click("CreateCharacter.SoundPage.Voice1Text"));
    // The number in the file name follows the voice, 03 for the third and 02 for the second, while
    // the prefix and the emote change with the row: VVW and 4 before, VVE and 22 now.
    const platform::QuickHandle second = audio->GetSampleHandle(InternedName("VVE_male_02.wav"));
    ASSERT_NE(second, 0u);
    EXPECT_EQ(sounds.Quick(second)->plays, 1);
    EXPECT_EQ(previews.back()->emotes, (std::vector<int32_t>{4, 22}));
}

TEST_F(CreateCharacterTest, NextSendsOneRequestAndTheAnswerIsShown)
{
    ConnectWorld();
    // Set before the form is shown, and expected in the request: resetting the form must leave the
    // empire alone.
    Page().SetEmpire(2);
    Show();
    ASSERT_TRUE(Click("CreateCharacter.Female"));
    TypeUnits(u"Vexa");
    ASSERT_TRUE(Click("CreateCharacter.FrontendBasic.NextButton"));
    Frame(1000);
    // The second click comes while the first request is unanswered. It must send nothing, which
    // the single entry expected from Requests() proves.
    ASSERT_TRUE(Click("CreateCharacter.FrontendBasic.NextButton"));
    EXPECT_EQ(TopDialogText(), Localized("@CharRegistering"));
    EXPECT_EQ(Requests(), std::vector<Bytes>{Request(u"Vexa", 0, 1, 2, 2)});

    struct Case {
        // Codes 1 and 2 have texts of their own; 7 stands for a code without one, which is shown
        // by number.
        int32_t code;
        std::string text;
    } cases[] = {{1, Localized("@CharExists")},
                 {2, Localized("@CharInvalid")},
                 {7, "The character could not be created (error 7)."}};
    // Each round answers the request left pending by the one before and ends by sending a new one.
    // The last round therefore leaves a request open for the accepted answer further down.
    for (const Case& c : cases) {
        ui->OnActionResult(false, c.code);
        EXPECT_EQ(TopDialogText(), c.text) << c.code;
        ui->HideDialog();
        // The form keeps its values for another try.
        EXPECT_EQ(Name(), "Vexa");
        Frame(1000);
        ASSERT_TRUE(Click("CreateCharacter.FrontendBasic.NextButton"));
        EXPECT_EQ(Requests(), std::vector<Bytes>{Request(u"Vexa", 0, 1, 2, 2)}) << c.code;
    }

    // Accepted: the list is emptied, and the wait dialog goes when the new records bring the list back.
    properties.name = InternedName("vsfdef");
    // It outlives the page that shows it (the page lets it go when the UI goes, after the test's body).
    Avatar& old = *made.emplace_back(std::make_unique<Avatar>(&properties, 11));
    old.SetName(u"Old");
    // The management page gets just the id 11, so the avatar has to be findable under it before
    // the record is shown.
    game().objectsByGuid[11] = &old;
    ui->ShowCharacterManagement(101, 11, 4);
    auto* slot = static_cast<UIButton*>(
        ui->FindObject("WorldCharacterManagement.CharacterSelect.Character1.Button", UITypeButton));
    std::string id;
    // A filled slot carries the CharacterId property and an emptied one lacks it, so its presence
    // tells whether the list still holds the old character.
    EXPECT_TRUE(slot->GetPropertyNarrow("CharacterId", id));
    ui->OnActionResult(true, 0);
    EXPECT_FALSE(slot->GetPropertyNarrow("CharacterId", id));
    EXPECT_EQ(TopDialogText(), Localized("@CharRegistering"));
    // Taken while the wait dialog is still on the stack, hence one less once it has closed.
    const size_t depth = ui->GetPageStackDepth();
    ui->ShowCharacterManagement(101, 11, 4);
    // A call of zeros follows the record; the checks come after both, when the list must be the
    // active page and the dialog gone.
    ui->ShowCharacterManagement(0, 0, 0);
    EXPECT_EQ(ActivePage(), "WorldCharacterManagement");
    EXPECT_EQ(ui->GetTopDialog(), nullptr);
    EXPECT_EQ(ui->GetPageStackDepth(), depth - 1);
    EXPECT_FALSE(static_cast<UIPage*>(ui->FindObject("Dialogs.FrontendDialog", UITypePage))->IsVisible());
    // A late answer with nothing pending is no one's.
    ui->OnActionResult(false, 1);
    EXPECT_EQ(ui->GetTopDialog(), nullptr);
}

TEST_F(CreateCharacterTest, ThePreviewAvatarLivesWhileThePageIsShown)
{
    // Entries written while the UI was starting lie before this mark and cannot satisfy the checks
    // below.
    const size_t mark = frontEndParts.journal.size();
    Show();
    ASSERT_EQ(previews.size(), 1u);
    PreviewClient& preview = *previews.back();
    auto* view = GameObjectView::FromWidget(static_cast<UIWidget*>(
        ui->FindObject("CreateCharacter.CharacterView.3DCharacterView", UITypeWidget)));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetGameObject(), &preview);
    EXPECT_EQ(view->GetFramingMode(), 0);
    EXPECT_TRUE(preview.HasControlFlag(AvatarFlags::kControlShownOnCreation));
    EXPECT_EQ(preview.GetFlags(), ClientGameObject::kFlagDraw);
    EXPECT_EQ(preview.animations, std::vector<std::string>{"walkforward_base 1.000000"});
    EXPECT_EQ(static_cast<Avatar*>(made.back().get())->GetArmorType(), 5);
    EXPECT_TRUE(Journaled("game DetachFromWorld", mark));
    EXPECT_TRUE(Journaled("objects observe 22 on", mark));

    // Held view buttons turn and zoom it each frame.
    const int32_t yaw = view->GetYaw();
    // The button is pressed and not released, so the one frame that follows turns the view by
    // exactly one step of 113.
    ASSERT_TRUE(Send(UIMessageLeftDown, "CreateCharacter.CharacterView.RotateRight"));
    Frame();
    EXPECT_EQ(view->GetYaw(), yaw + 113);
    EXPECT_GE(preview.animationSteps, 1);
    // Without the release the view would go on turning during the zoom frames.
    Send(UIMessageLeftUp, "CreateCharacter.CharacterView.RotateRight");
    ASSERT_TRUE(Send(UIMessageLeftDown, "CreateCharacter.CharacterView.ZoomIn"));
    for (int frame = 0; frame < 100; ++frame)
        Frame();
    EXPECT_FLOAT_EQ(view->GetZoom(), 2.5f);
    Send(UIMessageLeftUp, "CreateCharacter.CharacterView.ZoomIn");

    // Back with no character on this world goes to the empires; the avatar goes with the page.
    ASSERT_TRUE(Click("CreateCharacter.FrontendBasic.BackButton"));
    EXPECT_EQ(ActivePage(), "SelectEmpire");
    ASSERT_EQ(objects.removed.size(), 1u);
    // Page and fixture must agree on the object: what is removed is the avatar made by the
    // factory, not its client.
    EXPECT_EQ(objects.removed[0].first, made.back().get());
    EXPECT_TRUE(objects.removed[0].second);
    EXPECT_EQ(view->GetGameObject(), nullptr);
    EXPECT_EQ(Page().GetPreviewAvatar(), nullptr);
    EXPECT_TRUE(Journaled("objects stop 22 on", mark));

    // Deleted under the page: forgotten, not removed again.
    Show();
    // Carries the same number, 22, that the page observes on the avatar, so this is the notice it
    // would get if the object were deleted elsewhere.
    Page().NotifyObjectChanged(GameObjectEvent(made.back().get(), 22));
    EXPECT_EQ(Page().GetPreviewAvatar(), nullptr);
    ui->FindPopup("SelectEmpire");
    // Still the one removal from the first showing; leaving the page a second time must not touch
    // the forgotten avatar.
    EXPECT_EQ(objects.removed.size(), 1u);
}

TEST_F(CreateCharacterTest, WithoutAPreviewAvatarTheFormStillWorks)
{
    struct Case {
        bool avatar; // false: the game makes no object at all
        const char* logged;
        // With no object there is nothing to hand back; an object of the wrong type has to be
        // removed again at once, while the page is still shown.
        size_t removed;
    } cases[] = {{false, "Could not allocate mAvatar", 0},
                 {true, "did not create an object of type GOT_Avatar", 1}};
    for (const Case& c : cases) {
        objects.removed.clear();
        GameObjectProperties plain;
        // Declared before the client, so the client that points to it is destroyed first. Both
        // live for one round, and the factory below refers to them, so each round installs its own
        // before showing the page.
        std::unique_ptr<GameObject> object;
        std::unique_ptr<PreviewClient> client;
        game().makeLocalObject = [&](const char*) -> ClientGameObject* {
            if (!c.avatar)
                return nullptr;
            // A plain GameObject behind an avatar client: the page has to judge by the object, not
            // by the client it was given.
            object = std::make_unique<GameObject>(&plain, 300);
            client = std::make_unique<PreviewClient>(object.get());
            return client.get();
        };
        testkit::CapturingLogSink log;
        Show();
        EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
        EXPECT_EQ(objects.removed.size(), c.removed);
        EXPECT_EQ(Page().GetPreviewAvatar(), nullptr);
        TypeUnits(u"Nova");
        EXPECT_TRUE(Next()->IsEnabled());
        ASSERT_TRUE(Click("CreateCharacter.SoundPage.Voice1Text"));
        EXPECT_EQ(Page().GetVoice(), 2);
        // Leaves the page before this round's object and client are destroyed.
        ui->FindPopup("SelectEmpire");
    }
}

} // namespace
