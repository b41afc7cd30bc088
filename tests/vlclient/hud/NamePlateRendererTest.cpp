// The name plates over a real object manager, avatars and a vehicle, drawn through a recording call table in
// front of a real camera: which objects show a plate, their lines and colours, enemies faded and their health
// bars only while targeting, the talk blink, a vehicle's occupants, the display modes and the projecting
// canvas's placement and scale.
#include "vlclient/hud/NamePlateRenderer.h"

#include "FakeClientObject.h"
#include "game_engine/core/Engine3d.h"
#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyThunk.h"
#include "game_engine/render/RenderCore.h"
#include "game_objects/model/Avatar.h"
#include "game_objects/model/Vehicle.h"
#include "platform/sys/FileSystem.h"
#include "support/DefinitionsFixture.h"
#include "support/TestObjectManager.h"
#include "testkit/GlTestDevice.h"
#include "testkit/TestEngine.h"
#include "testkit/ui/FakeStyles.h"
#include "testkit/ui/FreshUIManager.h"
#include "testkit/ui/MonoTextStyle.h"
#include "testkit/vlclient/FrontEndHarness.h"
#include "testkit/vlclient/StringTableFixture.h"
#include "ui/core/UILoader.h"
#include "ui/core/UIManager.h"
#include "ui/core/UINamespace.h"
#include "ui/core/UIPage.h"
#include "utils/DatabaseManager.h"
#include "vlclient/hud/NamePlateCanvas.h"
#include "vlclient/shell/TextureCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// The size the fixture gives the screen, so a point straight ahead of the camera is expected at x
// 512 and at or a little above y 384.
constexpr float kWidth = 1024.0f, kHeight = 768.0f;
// The client flag PlateObject sets on construction; clearing it is enough to make the renderer
// skip the object.
constexpr uint32_t kDrawn = 0x10;

// Keeps every quad and counts the flushes of the screen batches.
class RecordingThunk final : public MyThunk {
public:
    struct Quad {
        EngineHandle* material;
        // The order is top left, top right, bottom left, bottom right. Width is therefore corner 1
        // minus corner 0 in x, and height is corner 2 minus corner 0 in y; the helpers and tests
        // below depend on this.
        ScreenVertex corners[4];
    };

    EngineHandle* GetMaterial(InternedName name) override
    {
        // The tests compare a fill's material with the address of uiNull, so the same handle must
        // come back on each lookup. Any other name finds no material.
        return name == InternedName("ui_null") ? &uiNull : nullptr;
    }
    void DrawScreenQuadRotated(EngineHandle* material, const ScreenVertex& first, const ScreenVertex& second,
                               const ScreenVertex& third, const ScreenVertex& fourth, bool) override
    {
        // The corners are copied, so a recording stays valid after the draw call returns; the
        // material is kept as a bare pointer.
        quads.push_back({material, {first, second, third, fourth}});
    }
    // The count is not cleared between frames, so a test has to compare it with a value taken
    // before the frame.
    void RenderScreenPipelines() override { ++flushes; }

    EngineHandle uiNull{nullptr, EHT_MATERIAL};
    std::vector<Quad> quads;
    int flushes = 0;
};

// A line of text read back from the glyph quads of the mono font: its characters, colour and left corner.
struct Line {
    std::string text;
    uint32_t colour = 0;
    float x = 0.0f;
    float y = 0.0f;
    float glyphHeight = 0.0f;
};

// Glyph quads carry texture coordinates into the mono image; fills have none.
bool IsGlyph(const RecordingThunk::Quad& quad)
{
    // Corner 2 lies below corner 0, so a glyph's v grows between them, while a fill has the same v
    // at both.
    return quad.corners[2].v > quad.corners[0].v;
}

// Turns each glyph's texture corner back into a cell of the font image, which holds 16 characters
// a row starting at code 32. For example "A" (65) is cell 33, that is row 2 and column 1, and 32 +
// 2 * 16 + 1 gives 65 again. Lines come out in the order they were drawn.
std::vector<Line> DrawnLines(const RecordingThunk& thunk)
{
    const testkit::MonoFontMetrics metrics;
    // (126 - 32) / 16 is 5 in whole numbers, plus 1 makes 6 rows, enough for codes 32 to 127.
    constexpr int kRows = (126 - 32) / 16 + 1;
    const float imageWidth = 16.0f * static_cast<float>(metrics.advance);
    // The image is one leading taller than its glyph rows, 7 leadings in all. Row 2 thus starts at
    // v = 2/7, and leaving out the extra leading would shift the rows read back.
    const float imageHeight = static_cast<float>((kRows + 1) * metrics.leading);
    std::vector<Line> lines;
    float lastX = 0.0f;
    for (const RecordingThunk::Quad& quad : thunk.quads) {
        if (!IsGlyph(quad))
            continue;
        const ScreenVertex& corner = quad.corners[0];
        // Rounded rather than cut off, because a coordinate that comes out as 2.9999 cells must
        // still count as column 3.
        const int column = static_cast<int>(std::lround(corner.u * imageWidth / metrics.advance));
        const int row = static_cast<int>(std::lround(corner.v * imageHeight / metrics.leading));
        const char code = static_cast<char>(32 + row * 16 + column);
        // A glyph continues the line when it follows the last one at the same height, a few advances on at
        // most (blanks draw nothing).
        const float width = quad.corners[1].x - corner.x;
        // The advance in screen pixels. The plate's scale changes the glyph's drawn width, so the
        // font's own advance is scaled by drawn width over font width.
        const float advance = width * static_cast<float>(metrics.advance) / static_cast<float>(metrics.width);
        // A glyph starts a new line when its height differs by more than half a pixel, when it is
        // not to the right of the last one, or when the gap is too wide. With an advance of 8
        // pixels the limit is 24.5, so up to two blanks stay within a line. A gap of two advances
        // rounds to 2 and, less 1, puts back one space. The test for an empty list comes first
        // because back() needs an element.
        if (lines.empty() || std::fabs(lines.back().y - corner.y) > 0.5f ||
            !(corner.x > lastX && corner.x - lastX < 3.0f * advance + 0.5f))
            lines.push_back({"", corner.colour, corner.x, corner.y, quad.corners[2].y - corner.y});
        else
            lines.back().text.append(static_cast<size_t>(std::lround((corner.x - lastX) / advance)) - 1, ' ');
        // A new line was pushed with empty text, so its first character is added here as well.
        lines.back().text += code;
        // This follows the latest glyph, while the line's own x stays at its first glyph; tests
        // use that x as the left edge of the text.
        lastX = corner.x;
    }
    return lines;
}

std::vector<std::string> Texts(const RecordingThunk& thunk)
{
    std::vector<std::string> texts;
    for (const Line& line : DrawnLines(thunk))
        texts.push_back(line.text);
    return texts;
}

// The fills (health bars): quads without texture coordinates.
std::vector<RecordingThunk::Quad> Fills(const RecordingThunk& thunk)
{
    // Besides the bars this also gathers the darklight icon, which carries no growing v either.
    // Tests that count bars keep the icon off.
    std::vector<RecordingThunk::Quad> fills;
    for (const RecordingThunk::Quad& quad : thunk.quads)
        if (!IsGlyph(quad))
            fills.push_back(quad);
    return fills;
}

uint32_t Argb(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
    // Each channel is widened before the shift, since a uint8_t would become a signed int and 255
    // << 24 does not fit in one. Argb(64, 255, 64) gives 0xFF40FF40.
    return (uint32_t{a} << 24) | (uint32_t{r} << 16) | (uint32_t{g} << 8) | b;
}

// A client object with the name-plate values the test sets.
class PlateObject : public hudtest::FakeClientObject {
public:
    // A new object starts out as drawn, so a test only has to change what it is about.
    PlateObject() { SetClientFlags(kDrawn, true); }

    bool plate = true;
    // An enemy's opacity is this over 3, so the default draws it fully opaque and 1.5 draws it at
    // half.
    float visibility = 3.0f;
    // An enemy needs a visibility strictly above this to show a plate; a friend shows one even
    // below it.
    float threshold = 0.0f;
    Vector3d offset{0.0f, 0.0f, 2.0f};
    float radius = 0.0f;
    std::u16string name;
    // Above zero the plate blinks. Nothing counts it down here, so a soldier talks until the test
    // sets it back.
    float talk = 0.0f;
    bool darklight = false;

    // These overrides read the fields on each call, so a change to a plate takes effect in the
    // next frame without building it again.
    bool HasNamePlate() override { return plate; }
    float GetVisibility() override { return visibility; }
    float GetVisibilityThreshold() override { return threshold; }
    Vector3d GetNamePlateOffset() override { return offset; }
    float GetNamePlateRadius() override { return radius; }
    std::u16string GetDisplayName() override { return name; }
    float GetTalkTimer() override { return talk; }
    bool IsDarklightMarked() override { return darklight; }
};

// The objects, the style root and the training mode are the test's.
class TestRenderer final : public NamePlateRenderer {
public:
    // The list is held by reference: objects added or cleared after construction are what the next
    // frame collects. The list must therefore outlive the renderer.
    TestRenderer(UIPage* root, std::vector<ClientGameObject*>& objects)
        : NamePlateRenderer(nullptr), mRoot(root), mObjects(objects)
    {
    }
    // The renderer keeps the answer it first got, so changing this between frames has no effect
    // until ResetTraining is called.
    bool training = false;
    // Taken over by Init, so it has to be set before that call.
    int32_t optionMode = 0;

protected:
    UIPage* GetStyleRoot() override { return mRoot; }
    void CollectObjects(std::vector<ClientGameObject*>& objects) override
    {
        // Appends and leaves what the caller already has in the list.
        objects.insert(objects.end(), mObjects.begin(), mObjects.end());
    }
    bool IsTrainingMode() override { return training; }
    int32_t GetOptionMode() override { return optionMode; }

private:
    UIPage* mRoot;
    std::vector<ClientGameObject*>& mObjects;
};

// The fixture builds the player, a style tree and the object definitions, and runs the renderer's
// Init last. A test then adds plates with Soldier, changes their fields, calls Frame and reads the
// recording back.
struct NamePlateRendererTest : testing::Test {
    NamePlateRendererTest()
    {
        engine->SetScreenWidth(kWidth);
        engine->SetScreenHeight(kHeight);
        engine->SetViewport(0, 0, int32_t(kWidth) - 1, int32_t(kHeight) - 1);
        engine->SetProjection(1.0f, kWidth / kHeight, 1.0f, 1000.0f);
        // Looking north along y from the origin.
        engine->SetCamera(0, 0, 0, 0, 100, 0, 0, 0, 1);
        thunk = std::make_unique<RecordingThunk>();

        // Balanced by the Detach in the destructor.
        root->Attach(nullptr);
        auto* fonts = new UINamespace;
        fonts->SetName("Fonts");
        UITextStyle* font = testkit::MakeMonoTextStyle();
        // The renderer gets its styles from the root that GetStyleRoot returns, so the names of
        // these styles and of the namespaces around them have to stay as they are.
        font->SetName("OverheadFont");
        fonts->AddChild(font);
        root->AddChild(fonts);
        auto* icons = new UINamespace;
        icons->SetName("ShortcutIcons");
        // A square image, which lets the darklight test tell the icon from a bar by comparing
        // width and height.
        auto* darklightStyle = new testkit::RecordingImageStyle({32, 32});
        darklightStyle->SetName("darklight_vision");
        icons->AddChild(darklightStyle);
        root->AddChild(icons);

        // The definitions come before the manager, which creates its objects from this database by
        // these names. The casts to Avatar depend on the type given here.
        definitions.Define("avatar").Set("type", "avatar");
        // Three seats, which the tests fill through AddChild with 0, 1 and 2.
        definitions.Define("buggy")
            .Set("type", "vehicle")
            .Set("maxhealth", "100")
            .Set("mountpoint1_name", "driver")
            .Set("mountpoint1_isdriver", "true")
            .Set("mountpoint2_name", "gunner")
            .Set("mountpoint3_name", "rear");
        definitions.Define("targeting");
        // The 20 is the range in which a marked soldier carries the icon: one at 10 units does,
        // one at 25 does not.
        definitions.Define("darklight_vision").Set("effect_data1", "20");
        manager = std::make_unique<testkit::TestObjectManager>(definitions.Database());
        // The player takes id 1, soldiers count up from 10 and the buggy uses 90, so ids do not
        // clash within a test.
        me.object = MakeAvatar(u"Me", 1, {0, 0, 0});
        renderer.Init();
    }
    ~NamePlateRendererTest() override
    {
        // Members are destroyed in reverse order of declaration, which would take the plates
        // before the manager. Resetting it first removes the avatars while the plates they point
        // to through mClientObject are still held.
        manager.reset();
        root->Detach(nullptr);
    }

    Avatar* MakeAvatar(const std::u16string& name, uint16_t guid, const Vector3d& position,
                       int32_t empire = 0)
    {
        // The manager owns the avatar, so callers must not delete the pointer they get.
        auto* avatar = static_cast<Avatar*>(manager->CreateGameObject(InternedName("avatar"), guid, 0));
        avatar->mPosition = position;
        avatar->mName = name;
        avatar->SetEmpire(empire);
        // Full health by default, which makes the bar a single filled quad with no black
        // remainder.
        avatar->SetMaxHealth(100.0f);
        avatar->SetHealth(100.0f);
        return avatar;
    }
    // A plate for a new avatar standing 10 units ahead of the camera.
    PlateObject& Soldier(const std::u16string& name, int32_t empire = 0, float x = 0.0f)
    {
        // The plate is held by unique_ptr, so the returned reference stays good when the vector
        // grows; clearing plates ends it.
        auto& plate = *plates.emplace_back(std::make_unique<PlateObject>());
        plate.name = name;
        plate.position = {x, 10.0f, 0.0f};
        Avatar* avatar = MakeAvatar(name, nextGuid++, plate.position, empire);
        plate.object = avatar;
        // The link goes both ways: the plate finds its avatar through object, and the avatar finds
        // its plate here. The occupants of a vehicle are reached from the game objects, so both
        // are set.
        avatar->mClientObject = &plate;
        objects.push_back(&plate);
        return plate;
    }
    // Valid for plates made by Soldier; a plate whose object is a vehicle must not be passed.
    Avatar& AvatarOf(PlateObject& plate) { return *static_cast<Avatar*>(plate.object); }
    Avatar& Me() { return *static_cast<Avatar*>(me.object); }
    void SetImplantActive(int32_t type)
    {
        // The slot has to exist before an implant is put in it, and the implant is then enabled
        // and made active. Type 1 is the one the tests use for targeting.
        Me().SetImplantSlotCount(1);
        // A failure here returns from this helper alone; the calling test is marked as failed but
        // runs on.
        ASSERT_TRUE(Me().SetImplant(0, type));
        Me().SetImplantEnabled(0, true);
        Me().SetImplantActive(0, true);
    }
    // One frame from a fresh recording.
    void Frame(float seconds = 0.0f, bool shown = true)
    {
        // Clears the quads but not the flush count. With the default of zero seconds the blink
        // phase does not move either.
        thunk->quads.clear();
        renderer.Draw(&me, seconds, shown);
    }

    testkit::TestEngine engine;
    std::unique_ptr<RecordingThunk> thunk;
    testkit::FreshUIManager fresh;
    // The text shown in outfit mode for a soldier who has no outfit.
    testkit::StringTableFixture strings{"@NoOutfitDisplay=No outfit"};
    UIPage* root = new UIPage;
    testkit::DefinitionsFixture definitions;
    std::unique_ptr<testkit::TestObjectManager> manager;
    hudtest::FakeClientObject me;
    std::vector<std::unique_ptr<PlateObject>> plates;
    std::vector<ClientGameObject*> objects;
    uint16_t nextGuid = 10;
    // Declared last because it takes root and objects, which must already exist; it is also the
    // first member destroyed.
    TestRenderer renderer{root, objects};
};

TEST_F(NamePlateRendererTest, OnlyShownObjectsWithAPlateAndANameGetOne)
{
    // Each case changes one fresh friend. The low flag bit alone (0x1) keeps the plate, while both
    // low bits (0x3) remove it. For an enemy 1.5 against a threshold of 1.0 shows and 1.0 against
    // 1.0 does not, while a friend shows at 0.5 against 1.0.
    const struct {
        const char* why;
        void (*change)(PlateObject&);
        bool drawn;
    } cases[] = {
        {"a friend", [](PlateObject&) {}, true},
        {"hidden by the game", [](PlateObject& p) { p.SetClientFlags(0x200000, true); }, false},
        {"not drawn", [](PlateObject& p) { p.SetClientFlags(kDrawn, false); }, false},
        {"vaporised", [](PlateObject& p) { p.object->mFlags |= 0x3; }, false},
        {"dead but whole", [](PlateObject& p) { p.object->mFlags |= 0x1; }, true},
        {"no plate", [](PlateObject& p) { p.plate = false; }, false},
        {"name hidden", [](PlateObject& p) { p.SetClientFlags(ClientGameObject::kFlagHighlight, true); },
         false},
        {"an enemy seen",
         [](PlateObject& p) { p.object->SetEmpire(2), p.visibility = 1.5f, p.threshold = 1.0f; }, true},
        {"an enemy at the threshold",
         [](PlateObject& p) { p.object->SetEmpire(2), p.visibility = 1.0f, p.threshold = 1.0f; }, false},
        {"a friend below the threshold", [](PlateObject& p) { p.visibility = 0.5f, p.threshold = 1.0f; },
         true},
        {"behind the camera", [](PlateObject& p) { p.position.y = -10.0f; }, false},
    };
    for (const auto& c : cases) {
        // Avatars of earlier cases stay in the manager, but the renderer sees just the collected
        // list, so one plate at most is in play.
        plates.clear();
        objects.clear();
        PlateObject& plate = Soldier(u"Ann");
        c.change(plate);
        Frame();
        // The whole list is compared, so an extra line fails the case as much as a missing one.
        EXPECT_EQ(Texts(*thunk), c.drawn ? std::vector<std::string>{"Ann"} : std::vector<std::string>{})
            << c.why;
    }

    // Mounted or carried: the game object has a parent.
    plates.clear();
    objects.clear();
    // The buggy is not put in the list of objects, so an empty result speaks for the rider alone.
    PlateObject& rider = Soldier(u"Rid");
    GameObject* buggy = manager->CreateGameObject(InternedName("buggy"), 90, 0);
    ASSERT_TRUE(buggy->AddChild(rider.object, 1));
    Frame();
    EXPECT_TRUE(Texts(*thunk).empty());
}

TEST_F(NamePlateRendererTest, LinesAndColoursFollowTheRelationSquadAndOutfit)
{
    const uint32_t own = Argb(64, 255, 64), squad = Argb(255, 220, 0), enemy = Argb(255, 64, 64);
    // The squad colour depends on the two ids being equal: 7 and 7 here, then 7 and 8 further
    // down.
    Me().mSquadId = 7;
    PlateObject& ann = Soldier(u"Ann");
    // A disconnected member of the player's squad who leads it and looks for members.
    AvatarOf(ann).mSquadId = 7;
    // Adds the "(LD)" after the name.
    AvatarOf(ann).SetDisconnected(true);
    AvatarOf(ann).mSquadSearchActive = 1;
    Frame();
    std::vector<Line> lines = DrawnLines(*thunk);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Ann (LD)");
    EXPECT_EQ(lines[1].text, "[Looking For Squadmembers]");
    EXPECT_EQ(lines[0].colour, squad);
    EXPECT_EQ(lines[1].colour, squad);
    // Screen y grows downwards, so the second line stands below the first.
    EXPECT_GT(lines[1].y, lines[0].y);

    // Not leading it: looking for a squad; another squad: the own-empire colour.
    AvatarOf(ann).mServerValue = 3;
    AvatarOf(ann).mSquadId = 8;
    Frame();
    lines = DrawnLines(*thunk);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].text, "[Looking For Squad]");
    EXPECT_EQ(lines[0].colour, own);

    // Outfit lines only in mode 1 and only while not looking for a squad.
    AvatarOf(ann).mSquadSearchActive = 0;
    AvatarOf(ann).SetDisconnected(false);
    Frame();
    EXPECT_EQ(Texts(*thunk), std::vector<std::string>{"Ann"});
    renderer.SetMode(NamePlateRenderer::kModeOutfits);
    Frame();
    EXPECT_EQ(Texts(*thunk), (std::vector<std::string>{"Ann", "No outfit"}));
    // With an outfit id set, the outfit's name in square brackets replaces the text from the
    // string table.
    AvatarOf(ann).mOutfitId = 4;
    AvatarOf(ann).mOutfitName = u"Wolves";
    Frame();
    EXPECT_EQ(Texts(*thunk), (std::vector<std::string>{"Ann", "[Wolves]"}));

    // An enemy shows no squad or outfit line, in red faded to visibility / 3; names are drawn as written.
    ann.object->SetEmpire(1);
    // The name begins with @, as the string table's key does, and also holds a backslash and a #,
    // yet must come out character for character.
    ann.name = u"@legal\\#00FF00";
    ann.visibility = 1.5f;
    Frame();
    lines = DrawnLines(*thunk);
    // One line, although outfit mode is still on and the soldier still has the outfit.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "@legal\\#00FF00");
    // Half of 255 is 127.5, rounded to 128, so the expected colour is 0x80FF4040.
    EXPECT_EQ(lines[0].colour, (enemy & 0xFFFFFF) | (128u << 24));
}

TEST_F(NamePlateRendererTest, HealthBarsOfEnemiesNeedTargetingUnlessInTraining)
{
    // Four units between the two soldiers keep their names from being read back as one line, since
    // both stand at the same height.
    PlateObject& friendPlate = Soldier(u"Ann", 0, -2.0f);
    PlateObject& foe = Soldier(u"Bob", 1, 2.0f);
    // Full visibility keeps the alpha at 255, so the bar's colours can be compared exactly.
    foe.visibility = 3.0f;
    foe.object->SetHealth(25.0f);
    Frame();
    std::vector<RecordingThunk::Quad> fills = Fills(*thunk);
    // The friend's bar, full: one filled part.
    ASSERT_EQ(fills.size(), 1u);
    const uint32_t own = Argb(64, 255, 64);
    EXPECT_EQ(fills[0].corners[0].colour, own);

    SetImplantActive(1);
    Frame();
    fills = Fills(*thunk);
    // One quad for the friend's full bar and two for the enemy's. The friend was added first, so
    // the enemy's quads are at 1 and 2.
    ASSERT_EQ(fills.size(), 3u);
    // The enemy's bar: a quarter in red, the rest black, 100 units wide at the plate's scale and 5 pixels
    // high.
    const RecordingThunk::Quad& filled = fills[1];
    const RecordingThunk::Quad& rest = fills[2];
    EXPECT_EQ(filled.corners[0].colour, Argb(255, 64, 64));
    EXPECT_EQ(rest.corners[0].colour, Argb(0, 0, 0));
    const float left = filled.corners[0].x, split = filled.corners[1].x, right = rest.corners[1].x;
    EXPECT_NEAR(rest.corners[0].x, split, 0.01f);
    // At 10 units the scale is 0.5, so the bar is 50 pixels wide, with 12.5 of them filled; four
    // times the filled part gives the whole.
    EXPECT_NEAR((split - left) * 4.0f, right - left, 0.01f);
    EXPECT_NEAR(filled.corners[2].y - filled.corners[0].y, 5.0f, 0.01f);
    // The bar sits above the name and is centred on it.
    const std::vector<Line> lines = DrawnLines(*thunk);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_LT(filled.corners[2].y, lines[1].y);
    EXPECT_GT(lines[1].x, left);

    // Without targeting but in training every bar shows; read again only after a reset.
    Me().SetImplantActive(0, false);
    renderer.training = true;
    Frame();
    // Still just the friend's bar: the renderer goes by the training answer it read in an earlier
    // frame.
    EXPECT_EQ(Fills(*thunk).size(), 1u);
    renderer.ResetTraining();
    Frame();
    EXPECT_EQ(Fills(*thunk).size(), 3u);
    (void)friendPlate;
}

TEST_F(NamePlateRendererTest, ATalkingSoldierBlinksEveryFifteenHundredthsOfASecond)
{
    PlateObject& ann = Soldier(u"Ann");
    ann.talk = 1.0f;
    std::string alphas;
    for (int frame = 0; frame < 8; ++frame) {
        // From the lit phase, 0.08 s is gathered after the first frame and 0.16 s after the
        // second. That passes 0.15 s, so the third frame is the first dark one.
        Frame(0.08f);
        const std::vector<Line> lines = DrawnLines(*thunk);
        // In the dark phase the glyphs are still submitted with alpha 0, so one line is expected
        // in both phases.
        ASSERT_EQ(lines.size(), 1u);
        // An alpha between 0 and 255 is written as "?" and fails the comparison, so a gradual fade
        // would not pass as a blink.
        alphas += (lines[0].colour >> 24) == 255 ? '1' : (lines[0].colour >> 24) == 0 ? '0' : '?';
    }
    // Each frame shows the phase it started in; the phase flips once 0.15 s have gathered.
    EXPECT_EQ(alphas, "11001100");
    ann.talk = 0.0f;
    Frame(0.1f);
    EXPECT_EQ(DrawnLines(*thunk)[0].colour >> 24, 255u);
}

TEST_F(NamePlateRendererTest, AFriendlyVehicleListsItsOccupantsBesideItsBar)
{
    GameObject* buggy = manager->CreateGameObject(InternedName("buggy"), 90, 0);
    buggy->SetEmpire(0);
    buggy->mPosition = {0.0f, 20.0f, 0.0f};
    PlateObject vehicle;
    vehicle.object = buggy;
    vehicle.kind = 3;
    vehicle.position = buggy->mPosition;
    vehicle.name = u"Buggy";
    vehicle.radius = 2.0f;
    buggy->mClientObject = &vehicle;
    objects.push_back(&vehicle);
    // Both soldiers have plates of their own in the list, but once seated they have a parent and
    // draw none. Their names below come from the vehicle's plate.
    PlateObject& driver = Soldier(u"Dan");
    PlateObject& rear = Soldier(u"Rex");
    AvatarOf(rear).SetDisconnected(true);
    ASSERT_TRUE(buggy->AddChild(driver.object, 0));
    ASSERT_TRUE(buggy->AddChild(rear.object, 2));

    Frame();
    const std::vector<Line> lines = DrawnLines(*thunk);
    // The middle seat is empty and takes no line: the vehicle's name and two occupants make three.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "Buggy");
    EXPECT_EQ(lines[1].text, "Dan");
    EXPECT_EQ(lines[2].text, "Rex (LD)");
    EXPECT_EQ(lines[1].colour, Argb(255, 255, 64));
    EXPECT_GT(lines[2].y, lines[1].y);
    // Beside the vehicle's own name.
    EXPECT_GT(std::fabs(lines[1].x - lines[0].x), 10.0f);

    // An enemy vehicle lists them only while the player targets.
    buggy->SetEmpire(1);
    Frame();
    EXPECT_EQ(Texts(*thunk), std::vector<std::string>{"Buggy"});
    SetImplantActive(1);
    Frame();
    const std::vector<Line> enemy = DrawnLines(*thunk);
    ASSERT_EQ(enemy.size(), 3u);
    // The occupants' colour changes with the vehicle's empire, from yellow to orange here.
    EXPECT_EQ(enemy[1].colour, Argb(255, 119, 0));
}

TEST_F(NamePlateRendererTest, DarklightMarksWithinRangeCarryTheIcon)
{
    // The icon: a square 32 units a side; the bar is 5 pixels high.
    const auto icons = [&] {
        std::vector<RecordingThunk::Quad> found;
        for (const RecordingThunk::Quad& fill : Fills(*thunk)) {
            const float width = fill.corners[1].x - fill.corners[0].x;
            const float height = fill.corners[2].y - fill.corners[0].y;
            // A bar is far wider than it is high, so it fails the comparison. The lower limit of 6
            // also rules out a bar piece that happens to be 5 by 5 pixels.
            if (width > 6.0f && std::fabs(width - height) < 0.01f)
                found.push_back(fill);
        }
        return found;
    };
    PlateObject& ann = Soldier(u"Ann");
    Frame();
    EXPECT_TRUE(icons().empty());
    ann.darklight = true;
    Frame();
    ASSERT_EQ(icons().size(), 1u);
    // Left of the name, and above it.
    const std::vector<Line> lines = DrawnLines(*thunk);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_LT(icons()[0].corners[1].x, lines[0].x);
    EXPECT_LT(icons()[0].corners[0].y, lines[0].y);
    // Beyond the implant's range (20) no icon.
    ann.position.y = 25.0f;
    // The plate and its game object are moved together, so both give the same distance.
    ann.object->mPosition.y = 25.0f;
    Frame();
    EXPECT_TRUE(icons().empty());
    EXPECT_EQ(Texts(*thunk), std::vector<std::string>{"Ann"});
}

TEST_F(NamePlateRendererTest, ModesCycleAndHideThePlatesWhileTheBlinkRunsOn)
{
    // The modes run from 0 to 2; the values outside that range, 3 and -1, end in mode 0.
    const struct {
        int32_t set, mode;
    } modes[] = {{1, 1}, {2, 2}, {0, 0}, {3, 0}, {-1, 0}};
    for (const auto& m : modes) {
        renderer.SetMode(m.set);
        EXPECT_EQ(renderer.GetMode(), m.mode) << m.set;
    }
    std::vector<int32_t> cycle;
    // The table above ends in mode 0, so three steps go through 1 and 2 and wrap to 0.
    for (int i = 0; i < 3; ++i) {
        renderer.CycleMode();
        cycle.push_back(renderer.GetMode());
    }
    EXPECT_EQ(cycle, (std::vector<int32_t>{1, 2, 0}));

    Soldier(u"Ann");
    renderer.SetMode(NamePlateRenderer::kModeOff);
    // 0.2 s is more than the 0.15 s of a phase, so one hidden frame turns the blink off and the
    // hidden frame further down turns it on again.
    Frame(0.2f);
    EXPECT_TRUE(thunk->quads.empty());
    EXPECT_FALSE(renderer.IsBlinkOn());
    renderer.SetMode(NamePlateRenderer::kModeNames);
    Frame(0.2f, false);
    EXPECT_TRUE(thunk->quads.empty());
    EXPECT_TRUE(renderer.IsBlinkOn());

    // Drawn under one pushed render state, the screen batches flushed at the end.
    const int depth = RenderCore::Get()->GetStackDepth();
    const int flushes = thunk->flushes;
    Frame();
    EXPECT_EQ(Texts(*thunk), std::vector<std::string>{"Ann"});
    EXPECT_EQ(RenderCore::Get()->GetStackDepth(), depth);
    EXPECT_EQ(thunk->flushes, flushes + 1);

    // The user's mode is taken at start-up.
    TestRenderer second(root, objects);
    // Set between construction and Init, because Init is what reads it.
    second.optionMode = 1;
    EXPECT_TRUE(second.Init());
    EXPECT_EQ(second.GetMode(), 1);
}

TEST_F(NamePlateRendererTest, TheCanvasPlacesCornersAroundTheAnchorByTheDistanceScale)
{
    auto* plateCanvas = new NamePlateCanvas;
    plateCanvas->Attach(nullptr);
    NamePlateCanvas& canvas = *plateCanvas;
    // The scale is 3 over the distance but not below 0.5. At 1.5 units it is 2, at 6 it is 0.5,
    // and at 60 the raw 0.05 is raised to 0.5.
    const struct {
        float distance, scale;
    } cases[] = {{3.0f, 1.0f}, {1.5f, 2.0f}, {1.0f, 3.0f}, {6.0f, 0.5f}, {60.0f, 0.5f}};
    for (const auto& c : cases) {
        ASSERT_TRUE(canvas.Project({0.0f, c.distance, 0.0f}, 0.0f)) << c.distance;
        EXPECT_NEAR(canvas.GetScale(), c.scale, 1e-4f) << c.distance;
        // The raw scale is not limited, so at 60 units it stays 0.05.
        EXPECT_NEAR(canvas.GetRawScale(), 3.0f / c.distance, 1e-4f) << c.distance;
        // Straight ahead: the screen's centre, raised a little.
        EXPECT_NEAR(canvas.GetAnchorX(), kWidth / 2, 0.5f);
        EXPECT_LT(canvas.GetAnchorY(), kHeight / 2);
        EXPECT_GE(canvas.GetAnchorY(), kHeight / 2 - NamePlateCanvas::kMaxRaise - 0.01f);
        thunk->quads.clear();
        // Canvas x 500 falls on the anchor and y counts down from it. At scale 2 the edge at 520
        // lies 40 pixels to the right, and the bottom at 20 lies 40 pixels below.
        canvas.FillQuad({1, 2, 3, 255}, 500.0f, 10.0f, 520.0f, 20.0f);
        ASSERT_EQ(thunk->quads.size(), 1u);
        const ScreenVertex* v = thunk->quads[0].corners;
        EXPECT_EQ(thunk->quads[0].material, &thunk->uiNull);
        EXPECT_NEAR(v[0].x, canvas.GetAnchorX(), 1e-3f);
        EXPECT_NEAR(v[3].x, canvas.GetAnchorX() + 20.0f * c.scale, 1e-3f);
        EXPECT_NEAR(v[3].y, canvas.GetAnchorY() + 20.0f * c.scale, 1e-3f);
        EXPECT_EQ(v[0].colour, Argb(1, 2, 3));
    }
    // At the camera, within a metre of it (over the viewer's own head) and behind it nothing is drawn.
    for (const float ahead : {0.0f, 0.001f, 0.99f, -5.0f})
        EXPECT_FALSE(canvas.Project({0.0f, ahead, 0.0f}, 0.0f)) << ahead;
    // Height counts towards the distance: 0.8 ahead and 0.4 up is about 0.89, still under one
    // metre, though a point this far off could be projected.
    EXPECT_FALSE(canvas.Project({0.0f, 0.8f, 0.0f}, 0.4f)) << "0.8 ahead and 0.4 above";
    thunk->quads.clear();
    // After a failed Project the canvas must draw nothing, even when a caller goes on to fill a
    // quad.
    canvas.FillQuad({1, 2, 3, 255}, 0.0f, 0.0f, 10.0f, 10.0f);
    EXPECT_TRUE(thunk->quads.empty());
    plateCanvas->Detach(nullptr);
}

// The plates of a friend and of a targeted, half-hurt enemy in the shipped overhead font, through the
// program's image canvases and the engine's own materials and screen batches, read back from the GL device.
TEST(NamePlateRendererGlTest, BarsAndNamesAreDrawnInTheirColoursAboveTheSoldiers)
{
    constexpr uint32_t kScreenWidth = 256, kScreenHeight = 192;
    platform::PresentParams screen = testkit::TestScreen();
    screen.backBufferWidth = kScreenWidth;
    screen.backBufferHeight = kScreenHeight;
    std::unique_ptr<platform::GlDevice> device = testkit::MakeGlDevice(screen);
    ASSERT_TRUE(device);
    testkit::FreshUIManager freshUI;
    // Declared outside the block so the picture can be judged after the engine, the objects and
    // the interface are gone.
    std::vector<uint32_t> pixels;
    {
        testkit::TestEngine engine(nullptr, &testkit::TestEngine::kSmallPools);
        for (const char* image : {"ui_font.dds", "ui_null.dds"}) {
            std::ifstream in(testkit::StartupDataDir() + "/" + image, std::ios::binary);
            engine.host.files[image] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            // A file that cannot be opened reads as an empty string, so a missing image is caught
            // here and not as a wrong picture later.
            ASSERT_FALSE(engine.host.files[image].empty()) << image;
        }
        engine->SetScreenWidth(float(kScreenWidth));
        engine->SetScreenHeight(float(kScreenHeight));
        RenderCore::Get()->SetDevice(device.get());
        engine->SetViewport(0, 0, int32_t(kScreenWidth) - 1, int32_t(kScreenHeight) - 1);
        engine->SetProjection(1.0f, float(kScreenWidth) / float(kScreenHeight), 1.0f, 1000.0f);
        engine->SetCamera(0, 0, 0, 0, 100, 0, 0, 0, 1);

        // The shipped root markup, its images by name from the program's canvas factory.
        const std::string start = platform::CurrentDirectory();
        DatabaseManager::Destroy();
        ASSERT_TRUE(platform::ChangeDirectory(testkit::StartupDataDir()));
        DatabaseManager::Instance()->AddPath(testkit::StartupDataDir());
        DatabaseManager::Instance()->DiskReadAllowed = 1;
        // The working directory is process-wide, so it is put back once the database has its path;
        // later tests would otherwise start elsewhere.
        ASSERT_TRUE(platform::ChangeDirectory(start));
        TextureCanvasFactory images;
        UIManager& manager = UIManager::Instance();
        // Registered before the page is loaded, since the markup's images are created by name
        // through this factory.
        manager.AddCanvasFactory(&images);
        UILoader loader;
        loader.SetFileSource(DatabaseManager::Instance());
        UIPage* root = loader.LoadPage("ui_root.ui");
        ASSERT_NE(root, nullptr);
        manager.SetRootPage(root);

        testkit::DefinitionsFixture definitions;
        definitions.Define("avatar").Set("type", "avatar");
        definitions.Define("targeting");
        testkit::TestObjectManager objects(definitions.Database());
        std::vector<ClientGameObject*> shown;
        PlateObject me, ann, bob;
        uint16_t guid = 1;
        for (PlateObject* plate : {&me, &ann, &bob}) {
            auto* avatar = static_cast<Avatar*>(objects.CreateGameObject(InternedName("avatar"), guid++, 0));
            avatar->SetMaxHealth(100.0f);
            avatar->SetHealth(100.0f);
            avatar->SetEmpire(plate == &bob ? 1 : 0);
            plate->object = avatar;
            // No lift above the position, so the plates hang at the points given below and stay
            // inside the small picture.
            plate->offset = {0.0f, 0.0f, 0.0f};
        }
        ann.name = u"Ann";
        ann.position = {-1.5f, 6.0f, -0.5f};
        bob.name = u"Bob";
        bob.position = {1.5f, 6.0f, -0.5f};
        // Half health splits the 50 pixel bar into 25 red and 25 black.
        bob.object->SetHealth(50.0f);
        auto& player = *static_cast<Avatar*>(me.object);
        player.SetImplantSlotCount(1);
        // Without active targeting the enemy's bar would not be drawn.
        ASSERT_TRUE(player.SetImplant(0, 1));
        player.SetImplantEnabled(0, true);
        player.SetImplantActive(0, true);
        shown = {&ann, &bob};

        // Replaces the collecting of objects and nothing else, so the style root comes from the
        // renderer's own lookup in the loaded page, unlike in TestRenderer.
        struct ShownRenderer final : NamePlateRenderer {
            explicit ShownRenderer(std::vector<ClientGameObject*>& list)
                : NamePlateRenderer(nullptr), list(list)
            {
            }
            void CollectObjects(std::vector<ClientGameObject*>& out) override
            {
                out.insert(out.end(), list.begin(), list.end());
            }
            std::vector<ClientGameObject*>& list;
        } renderer(shown);
        ASSERT_TRUE(renderer.Init());

        // The grey background is none of the colours looked for, so a run of green, red or black
        // comes from the plates.
        ASSERT_EQ(device->Clear(platform::kClearTarget | platform::kClearZBuffer, 0xFF808080, 1.0f, 0),
                  platform::kGfxOk);
        ASSERT_EQ(device->BeginScene(), platform::kGfxOk);
        renderer.Draw(&me, 0.0f, true);
        ASSERT_EQ(device->EndScene(), platform::kGfxOk);
        platform::Surface* image = nullptr;
        ASSERT_EQ(device->Present(), platform::kGfxOk);
        ASSERT_EQ(device->CreateImageSurface(kScreenWidth, kScreenHeight, platform::Format::A8R8G8B8, &image),
                  platform::kGfxOk);
        platform::LockedRect rect;
        // A failed copy or lock leaves pixels empty; the cleanup below still runs, and the size
        // check after the block reports the failure.
        if (device->CopyFrontBuffer(image) == platform::kGfxOk &&
            image->LockRect(rect, platform::kLockReadOnly) == platform::kGfxOk) {
            pixels.resize(size_t(kScreenWidth) * kScreenHeight);
            // Copied row by row because a locked surface's pitch may be larger than the 1024 bytes
            // of a row.
            for (uint32_t y = 0; y < kScreenHeight; ++y)
                std::memcpy(&pixels[size_t(y) * kScreenWidth],
                            static_cast<uint8_t*>(rect.bits) + size_t(y) * rect.pitch, kScreenWidth * 4);
            image->UnlockRect();
        }
        image->Release();
        manager.SetRootPage(nullptr);
        // The device is taken from the render core while the engine still exists; the device
        // itself is released after this block.
        RenderCore::Get()->SetDevice(nullptr);
        DatabaseManager::Destroy();
    }
    ASSERT_EQ(pixels.size(), size_t(kScreenWidth) * kScreenHeight);

    // Per row, the longest run of a colour, and the rows that hold the colour at all.
    const auto longestRun = [&](uint32_t row, uint32_t colour) {
        int best = 0, run = 0;
        for (uint32_t x = 0; x < kScreenWidth; ++x) {
            // A difference of up to 8 is accepted, and the first pixel outside it starts the run
            // again from zero.
            run = testkit::Near(pixels[size_t(row) * kScreenWidth + x], colour, 8) ? run + 1 : 0;
            best = std::max(best, run);
        }
        return best;
    };
    // At 6 units the plates are drawn at half size: bars 50 pixels wide and 5 high.
    const uint32_t green = 0x40FF40, red = 0xFF4040, black = 0x000000;
    // The soldiers stand about 6.2 units away, where 3 over the distance is 0.48 and is raised to
    // 0.5, so the 100 unit bar is 50 pixels wide.
    int greenBarRows = 0, redBarRows = 0, blackBarRows = 0;
    uint32_t lastBarRow = 0;
    for (uint32_t y = 0; y < kScreenHeight; ++y) {
        // 45 leaves room for a few edge pixels of the 50, yet is far longer than a stroke of a
        // letter.
        if (longestRun(y, green) >= 45) {
            ++greenBarRows;
            lastBarRow = y;
        }
        // The window of 22 to 28 around 25 checks that the bar is split in the middle. The
        // comparison adds 1 for a matching row and 0 otherwise.
        redBarRows += longestRun(y, red) >= 22 && longestRun(y, red) <= 28;
        blackBarRows += longestRun(y, black) >= 22 && longestRun(y, black) <= 28;
    }
    EXPECT_EQ(greenBarRows, 5);
    EXPECT_EQ(redBarRows, 5);
    EXPECT_EQ(blackBarRows, 5);
    // Below the friend's bar its name: some green pixels, not whole rows of them.
    int nameGreen = 0;
    // Counts pixels with high green and low red. The name's 0x40FF40 passes, while the grey
    // background fails on green and the enemy's 0xFF4040 fails on both.
    for (uint32_t y = lastBarRow + 1; y < kScreenHeight; ++y)
        for (uint32_t x = 0; x < kScreenWidth; ++x)
            nameGreen += testkit::Channel(pixels[size_t(y) * kScreenWidth + x], 8) > 0xC0 &&
                         testkit::Channel(pixels[size_t(y) * kScreenWidth + x], 16) < 0x90;
    EXPECT_GT(nameGreen, 10);
    // A second bar of 50 by 5 would add 250 pixels and go over this limit.
    EXPECT_LT(nameGreen, 200);
}

} // namespace
