// The resource database: commands, lazy loading from a compiled file, the typed accessors with their
// fall-through to parents, parent cycles, and damaged compiled files.
#include "utils/ResourceDatabase.h"

#include "platform/sys/FileSystem.h"
#include "testkit/AdbWriter.h"
#include "testkit/CapturingLogSink.h"
#include "testkit/TempDir.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"
#include "utils/RangeValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

InternedName N(const char* text)
{
    return InternedName(text);
}

// Each test runs inside its own temporary directory, because the database finds its compiled file
// by a name relative to the current directory. A test writes game_objects.adb first, then calls
// Open, and only then looks up resources or runs commands.
class ResourceDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_start = platform::CurrentDirectory();
        ASSERT_TRUE(platform::ChangeDirectory(dir.Path()));
    }
    void TearDown() override
    {
        // The database goes before the manager it was opened under, and the old directory is
        // restored before the temporary one is destroyed with the members.
        db.reset();
        DatabaseManager::Destroy();
        platform::ChangeDirectory(m_start);
    }

    // Opens the database "game_objects" over the files written so far.
    ResourceDatabase& Open()
    {
        // Set on every Open, since Destroy throws away the manager instance together with this
        // setting.
        DatabaseManager::Instance()->DiskReadAllowed = 1;
        // The constructor already reads the section list, so a file written after this point is
        // not seen by this database. A reference from an earlier Open dies here.
        db = std::make_unique<ResourceDatabase>(N("game_objects"));
        return *db;
    }

    // Lines logged by the resource database and its reader (the file database logs its disk reads).
    int DatabaseComplaints() const
    {
        int count = 0;
        // Each comparison adds 0 or 1, so the sum is the number of matching lines.
        for (const auto& line : log.Lines())
            count += line.category == "ResourceDatabase" || line.category == "AsciiDatabaseReader";
        return count;
    }

    // Runs command lines as typed.
    void Run(const std::string& lines) { parser.ExecuteLine(lines); }

    // The game-object definitions: a tank is a vehicle is a base object.
    static testkit::AdbWriter GameObjects()
    {
        testkit::AdbWriter adb;
        adb.Section("base_object")
            .Line("add_property base_object mass 10")
            .Line("add_property base_object armor 5 6")
            .Line("add_property base_object visible true");
        adb.Section("vehicle")
            .Line("set_resource_parent game_objects vehicle base_object")
            .Line("add_property vehicle speed 42.5")
            .Line("add_property vehicle armor 1")
            .Line("add_property vehicle visible yes");
        // The turret words are given one by one, so "cannon b" stays a single word despite its
        // space.
        adb.Section("tank")
            .Line("set_resource_parent game_objects tank vehicle")
            .Line("add_property tank mass")
            .Record({"add_property", "tank", "turret", "cannon_a", "cannon b"});
        return adb;
    }

    CommandParser parser;
    testkit::TempDir dir;
    testkit::CapturingLogSink log;
    std::unique_ptr<ResourceDatabase> db;

private:
    std::string m_start;
};

TEST_F(ResourceDatabaseTest, FindLoadsSectionsOnDemandWithTheirParents)
{
    ASSERT_TRUE(GameObjects().Write(dir.File("game_objects.adb")));
    ResourceDatabase& objects = Open();
    // Opening reads the list of sections but runs none of them, so there are three sections and no
    // resources yet.
    EXPECT_EQ(objects.Reader().SectionCount(), 3u);
    EXPECT_EQ(objects.Resources().size(), 0u);

    // Names compare without regard to case, so TANK finds the section "tank".
    Resource* tank = objects.Find(N("TANK"));
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(objects.Resources().size(), 3u); // the parents came with it
    // The parents' sections run in the middle of tank's own. The current resource has to return to
    // tank afterwards, or the add_property lines after set_resource_parent would land on a parent.
    EXPECT_EQ(objects.CurrentResource(), tank);
    ASSERT_NE(tank->Parent(), nullptr);
    EXPECT_EQ(tank->Parent()->Name(), N("vehicle"));
    EXPECT_EQ(tank->Parent()->Parent()->Name(), N("base_object"));
    EXPECT_EQ(objects.Find(N("vehicle")), tank->Parent());

    // Properties fall through the chain; an empty list counts as present but gives no value.
    float speed = 0;
    EXPECT_TRUE(tank->GetFloatProperty(N("speed"), speed));
    EXPECT_EQ(speed, 42.5f);
    EXPECT_TRUE(tank->HasProperty(N("mass")));
    int mass = 0;
    // Tank's own mass has no values, so the lookup goes on past vehicle to the 10 of base_object.
    EXPECT_TRUE(tank->GetIntProperty(N("mass"), mass));
    EXPECT_EQ(mass, 10);
    int a = 0, b = 0;
    // Vehicle's single armor value doesn't make a pair, so base_object's 5 and 6 are taken: 5 * 10
    // + 6 = 56.
    EXPECT_TRUE(tank->GetIntPairProperty(N("armor"), a, b));
    EXPECT_EQ(a * 10 + b, 56);
    bool visible = false;
    // Vehicle says "yes", which is not accepted as a truth value, so base_object's "true" answers.
    EXPECT_TRUE(tank->GetBoolProperty(N("visible"), visible));
    EXPECT_TRUE(visible);
    std::vector<InternedName> turret;
    EXPECT_TRUE(tank->GetPropertyValues(N("turret"), turret));
    ASSERT_EQ(turret.size(), 2u);
    EXPECT_STREQ(turret[1].Text(), "cannon b"); // compiled words are taken as they are

    InternedName value;
    EXPECT_TRUE(objects.GetResourceProperty(N("tank"), N("speed"), value));
    EXPECT_STREQ(value.Text(), "42.5");
    EXPECT_FALSE(objects.GetResourceProperty(N("plane"), N("speed"), value));

    std::vector<InternedName> withSpeed{N("kept")};
    // Inherited properties count, so tank is found through vehicle while base_object is left out.
    // Results are appended after what the list already holds, and the return value counts only the
    // new ones.
    EXPECT_EQ(objects.FindResourcesWithProperty(N("speed"), withSpeed), 2u);
    EXPECT_EQ(withSpeed, (std::vector<InternedName>{N("kept"), N("tank"), N("vehicle")}));
    EXPECT_EQ(DatabaseComplaints(), 0);
}

TEST_F(ResourceDatabaseTest, LoadAllRunsEverySectionAndUnknownNamesChangeNothing)
{
    ASSERT_TRUE(GameObjects().Write(dir.File("game_objects.adb")));
    ResourceDatabase& objects = Open();
    EXPECT_EQ(objects.LoadAll(), 3);
    EXPECT_EQ(objects.Resources().size(), 3u);
    Resource* current = objects.CurrentResource();
    EXPECT_EQ(objects.Find(N("submarine")), nullptr);
    // A failed lookup must not move the current resource, or following commands would change the
    // wrong one.
    EXPECT_EQ(objects.CurrentResource(), current);
    EXPECT_EQ(objects.Resources().size(), 3u);

    // Loading again resets each resource in place.
    Resource* tank = objects.Find(N("tank"));
    EXPECT_EQ(objects.LoadAll(), 3);
    // The object keeps its address over a reload, so pointers held by callers stay usable. Its
    // parent is cleared by the reset and set again by the section's own command.
    EXPECT_EQ(objects.Find(N("tank")), tank);
    EXPECT_EQ(tank->Parent(), objects.Find(N("vehicle")));
}

TEST_F(ResourceDatabaseTest, CommandsFollowTheirWordCounts)
{
    ResourceDatabase& objects = Open(); // no compiled file: filled by commands alone
    EXPECT_EQ(objects.Reader().SectionCount(), 0u);
    // Commands work on the current resource, and the resource names inside add_property and
    // set_resource_parent are ignored. A command with the wrong number of words changes nothing,
    // not even which resource is current.
    Run("add_property nobody colour red\n" // before any add_resource: ignored
        "set_resource_parent a b c\n"      // likewise
        "add_resource base\n"
        "add_property base size 3\n"
        "add_resource thing extra\n"       // wrong count: ignored, base stays current
        "add_property whatever weight 7\n" // goes to the current resource, whatever it names
        "add_resource child\n"
        "set_resource_parent child base\n" // wrong count: ignored
        "set_resource_parent x y base\n"
        "add_property child mark 1\n"
        "add_property child\n"                // too few words
        "set_resource_parent x y nowhere\n"); // unknown parent: none
    // New resources change nothing that was read before.
    EXPECT_FALSE(objects.TakeContentsChanged());
    Resource* base = objects.Find(N("base"));
    Resource* child = objects.Find(N("child"));
    ASSERT_NE(base, nullptr);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(objects.Find(N("thing")), nullptr);
    EXPECT_EQ(objects.Find(N("nobody")), nullptr);
    // The valid link to base was made first, so this shows that naming an unknown parent removes
    // the existing one.
    EXPECT_EQ(child->Parent(), nullptr);
    // These are size and weight: the refused "add_resource thing extra" left base current, so
    // weight landed there.
    EXPECT_EQ(base->Properties().size(), 2u);
    EXPECT_TRUE(base->HasProperty(N("weight")));
    EXPECT_EQ(child->Properties().size(), 1u);

    // A second add_resource of a name empties it and clears its parent: the contents changed, told once.
    Run("set_resource_parent x y base\nadd_resource child\n");
    EXPECT_EQ(objects.Find(N("child")), child);
    EXPECT_TRUE(child->Properties().empty());
    EXPECT_EQ(child->Parent(), nullptr);
    EXPECT_TRUE(objects.TakeContentsChanged());
    // Reading the flag also resets it, so only the first caller after a change learns of it.
    EXPECT_FALSE(objects.TakeContentsChanged());
}

TEST_F(ResourceDatabaseTest, TypedAccessorsAndTheirCountRules)
{
    ResourceDatabase& objects = Open();
    // The child's values mostly have a count or form the accessor can't use, with a usable parent
    // value behind them. The lookup judges each resource's own list and moves to the parent when
    // it doesn't fit, so a property that is present can still be answered from above.
    Run("add_resource parent\n"
        "add_property p pair 7 8\n"
        "add_property p itriple 1 2 3\n"
        "add_property p htriple a B ff\n"
        "add_property p vector 1.5 -2 3e1\n"
        "add_property p colour 10 20 30\n"
        "add_property p flag FALSE\n"
        "add_property p range 200:20<10:200>\n"
        "add_property p named snow !1:0.5\n"
        "add_property p triple 1 2:1 !3:2\n"
        "add_resource child\n"
        "set_resource_parent x y parent\n"
        "add_property c pair 1\n"          // one value: the parent's pair
        "add_property c itriple 1 2 3 4\n" // four: the parent's triple
        "add_property c htriple 1 2\n"
        "add_property c vector 1 2\n"
        "add_property c colour 1 2\n" // two: the parent's colour
        "add_property c flag yes\n"   // not a truth value: the parent's
        "add_property c named solo\n"
        "add_property c triple 4 5 6 7\n" // at least three: its own
        "add_property c float 1.25xyz\n"
        "add_property c int 42abc\n"
        "add_property c hex 0x1f\n"
        "add_property c hexword 1fz\n"
        "add_property c hexnone zz\n"
        "add_property c truth True\n"
        "add_property c solo ff8000\n"
        "add_property c rgb 255 128 0\n"
        "add_property c empty\n");
    const Resource& child = *objects.Find(N("child"));

    int i1 = 0, i2 = 0, i3 = 0;
    EXPECT_TRUE(child.GetIntPairProperty(N("pair"), i1, i2));
    EXPECT_EQ(std::vector<int>({i1, i2}), std::vector<int>({7, 8}));
    EXPECT_TRUE(child.GetIntTripleProperty(N("itriple"), i1, i2, i3));
    EXPECT_EQ(std::vector<int>({i1, i2, i3}), std::vector<int>({1, 2, 3}));
    uint32_t h1 = 0, h2 = 0, h3 = 0;
    // Digits are hexadecimal in either case: a, B and ff give 10, 11 and 255.
    EXPECT_TRUE(child.GetHexTripleProperty(N("htriple"), h1, h2, h3));
    EXPECT_EQ(std::vector<uint32_t>({h1, h2, h3}), std::vector<uint32_t>({10, 11, 255}));
    float x = 0, y = 0, z = 0;
    EXPECT_TRUE(child.GetVectorProperty(N("vector"), x, y, z));
    EXPECT_EQ(std::vector<float>({x, y, z}), std::vector<float>({1.5f, -2.0f, 30.0f}));

    // Starts as the opposite of the expected value, so the check fails if the accessor returns
    // true without writing. Truth words are read without regard to case.
    bool flag = true;
    EXPECT_TRUE(child.GetBoolProperty(N("flag"), flag));
    EXPECT_FALSE(flag);
    EXPECT_TRUE(child.GetBoolProperty(N("truth"), flag));
    EXPECT_TRUE(flag);

    RangeValue range, second, third;
    EXPECT_TRUE(child.GetRangeProperty(N("range"), range));
    EXPECT_EQ(range.Base(), 200.0f);
    EXPECT_EQ(range.Maximum(), 200.0f);
    InternedName name;
    // The child's "solo" has a name but no range, so both parts come from the parent; name and
    // range are never mixed from two resources.
    EXPECT_TRUE(child.GetNameAndRangeProperty(N("named"), name, range));
    EXPECT_EQ(name, N("snow"));
    EXPECT_TRUE(range.Flags() & RangeValue::kUniform);
    EXPECT_TRUE(child.GetRangeTripleProperty(N("triple"), range, second, third));
    // The child's first three values give 4 + 5 + 6 = 15 and the fourth is dropped. The parent's
    // triple would have given 6.
    EXPECT_EQ(range.Base() + second.Base() + third.Base(), 15.0f);

    float f = 0;
    // Numbers are read up to the first character that doesn't belong to them, so 1.25xyz gives
    // 1.25 and 42abc gives 42.
    EXPECT_TRUE(child.GetFloatProperty(N("float"), f));
    EXPECT_EQ(f, 1.25f);
    EXPECT_TRUE(child.GetIntProperty(N("int"), i1));
    EXPECT_EQ(i1, 42);
    // Hex values take no 0x prefix: reading "0x1f" stops at the x and leaves 0, while "1fz" gives
    // 0x1f = 31. Text without any digit also succeeds with 0, so true means only that a value was
    // present.
    const std::pair<const char*, uint32_t> hexes[] = {{"hex", 0}, {"hexword", 31}, {"hexnone", 0}};
    for (const auto& [property, expected] : hexes) {
        // A start value that no case expects shows that the accessor wrote its output.
        uint32_t hex = 99;
        EXPECT_TRUE(child.GetHexProperty(N(property), hex)) << property;
        EXPECT_EQ(hex, expected) << property;
    }

    uint32_t colour = 0;
    // One value is read as hexadecimal RRGGBB, three as decimal red, green and blue. 255 128 0
    // therefore packs to the same 0xFF8000 as the single word.
    EXPECT_TRUE(child.GetColorProperty(N("solo"), colour));
    EXPECT_EQ(colour, 0xFF8000u);
    EXPECT_TRUE(child.GetColorProperty(N("rgb"), colour));
    EXPECT_EQ(colour, 255u * 65536 + 128 * 256);
    EXPECT_TRUE(child.GetColorProperty(N("colour"), colour));
    EXPECT_EQ(colour, 10u * 65536 + 20 * 256 + 30);
    colour = 0;
    EXPECT_FALSE(child.GetColorProperty(N("missing"), colour));
    // Unlike the accessors checked below, a failed colour lookup overwrites its output, with all
    // bits set.
    EXPECT_EQ(colour, 0xFFFFFFFFu);

    // Present without values: every value accessor fails and leaves its outputs alone.
    EXPECT_TRUE(child.HasProperty(N("empty")));
    InternedName untouched(N("before"));
    EXPECT_FALSE(child.GetProperty(N("empty"), untouched));
    EXPECT_EQ(untouched, N("before"));
    f = -1;
    EXPECT_FALSE(child.GetFloatProperty(N("empty"), f));
    EXPECT_EQ(f, -1.0f);
    EXPECT_FALSE(child.GetNameAndRangeProperty(N("solo"), name, range)); // one value, no parent has it
    EXPECT_FALSE(child.HasProperty(N("missing")));
}

TEST_F(ResourceDatabaseTest, NumberedPropertiesFallBackToTheBaseName)
{
    ResourceDatabase& objects = Open();
    Run("add_resource parent\n"
        "add_property p sound3 far\n"
        "add_property p scale2 2.5\n"
        "add_resource child\n"
        "set_resource_parent x y parent\n"
        "add_property c sound1 near\n"
        "add_property c sound2 mid\n"
        "add_property c scale 1.5\n"
        "add_property c scale3 3.5\n"
        "add_property c lone2 skipped\n");
    const Resource& child = *objects.Find(N("child"));

    std::vector<InternedName> sounds{N("kept")};
    // Numbers are looked up one after another through the whole parent chain, so the parent's
    // sound3 continues the child's sound1 and sound2. Results go after the existing entries, which
    // the returned count leaves out.
    EXPECT_EQ(child.GetNumberedProperties("sound", sounds), 3);
    EXPECT_EQ(sounds, (std::vector<InternedName>{N("kept"), N("near"), N("mid"), N("far")}));
    std::vector<float> scales;
    // There is no scale1, so the plain name "scale" takes the first place.
    EXPECT_EQ(child.GetNumberedFloats("scale", scales), 3); // scale, then scale2 (parent), scale3
    EXPECT_EQ(scales, (std::vector<float>{1.5f, 2.5f, 3.5f}));
    std::vector<InternedName> none;
    // With neither lone1 nor lone, the search ends before it reaches lone2.
    EXPECT_EQ(child.GetNumberedProperties("lone", none), 0);
    EXPECT_TRUE(none.empty());
}

TEST_F(ResourceDatabaseTest, ParentCyclesAreRefused)
{
    testkit::AdbWriter adb;
    // Finding a starts its section, whose first command loads b. That section then asks for a as
    // its parent while a is still being loaded, so neither order of loading avoids the loop.
    adb.Section("a").Line("set_resource_parent x a b").Line("add_property a own 1");
    adb.Section("b").Line("set_resource_parent x b a").Line("add_property b other 2");
    ASSERT_TRUE(adb.Write(dir.File("game_objects.adb")));
    ResourceDatabase& objects = Open();

    Resource* a = objects.Find(N("a"));
    ASSERT_NE(a, nullptr);
    Resource* b = objects.Find(N("b"));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Parent(), a);       // b's section ran inside a's, while a had no parent yet
    EXPECT_EQ(a->Parent(), nullptr); // a under b would close the loop
    EXPECT_TRUE(log.Contains("cycle"));
    // A name that nobody has makes the lookup walk the whole chain, which would not end if the two
    // were linked in a circle.
    EXPECT_FALSE(a->HasProperty(N("nothing")));

    // A resource as its own parent is the shortest loop and is refused as well.
    Run("add_resource self\nset_resource_parent x y self\n");
    EXPECT_EQ(objects.Find(N("self"))->Parent(), nullptr);
}

TEST_F(ResourceDatabaseTest, DeepParentChainsStopLoading)
{
    testkit::AdbWriter adb;
    // Ten levels more than the limit, so that loading stops because of the depth and not because
    // the file ran out of parents.
    const int depth = ResourceDatabase::kMaxParentLoadDepth + 10;
    for (int i = 0; i < depth; ++i) {
        const std::string name = "level" + std::to_string(i);
        adb.Section(name).Line("set_resource_parent x " + name + " level" + std::to_string(i + 1));
    }
    ASSERT_TRUE(adb.Write(dir.File("game_objects.adb")));
    ResourceDatabase& objects = Open();
    Resource* top = objects.Find(N("level0"));
    ASSERT_NE(top, nullptr);
    EXPECT_TRUE(log.Contains("deeper"));
    int chain = 0;
    // The bound of 1000 makes an accidental loop fail the test instead of hanging it.
    for (const Resource* r = top; r != nullptr && chain < 1000; r = r->Parent())
        ++chain;
    // Level0 itself plus one resource for each permitted step up.
    EXPECT_EQ(chain, ResourceDatabase::kMaxParentLoadDepth + 1);
    // What was not loaded then loads on its own later.
    EXPECT_NE(objects.Find(N("level70")), nullptr);
}

TEST_F(ResourceDatabaseTest, LongRecordsAreSkippedAndOtherCommandsRun)
{
    testkit::AdbWriter adb;
    std::vector<std::string> longRecord{"add_property", "thing", "list"};
    // With the three leading words this makes 32, the shortest record that is skipped.
    for (int i = 0; i < 29; ++i)
        longRecord.push_back("v" + std::to_string(i));
    adb.Section("thing").Record(longRecord).Line("add_property thing after 1").Line("unknown_command 1 2");
    longRecord.pop_back(); // 31 words run
    adb.Record(longRecord);
    ASSERT_TRUE(adb.Write(dir.File("game_objects.adb")));
    ResourceDatabase& objects = Open();
    Resource* thing = objects.Find(N("thing"));
    ASSERT_NE(thing, nullptr);
    std::vector<InternedName> values;
    EXPECT_TRUE(thing->GetPropertyValues(N("list"), values));
    // The 31 words less the command, resource and property name leave 28 values. The list stands
    // last in the section, so it also shows that neither the skipped record nor the unknown
    // command ended the run.
    EXPECT_EQ(values.size(), 28u);
    EXPECT_TRUE(thing->HasProperty(N("after")));
}

TEST_F(ResourceDatabaseTest, MissingFileLeavesTheDatabaseEmptyWithoutComplaint)
{
    ResourceDatabase& objects = Open();
    EXPECT_EQ(objects.Find(N("tank")), nullptr);
    EXPECT_EQ(objects.LoadAll(), 0);
    // A database without a compiled file is a normal state, filled by commands alone, so nothing
    // may be logged.
    EXPECT_EQ(DatabaseComplaints(), 0);
}

TEST_F(ResourceDatabaseTest, DamagedFilesAreRefusedWhole)
{
    // Every case damages a fresh copy of one sound body at a single place, using the offsets the
    // writer reports. The reader has to check the entire file while opening it, because a refused
    // file must offer no sections at all, not just lose the damaged one.
    const testkit::AdbWriter adb = GameObjects();
    testkit::AdbWriter::Layout at{};
    const std::vector<uint8_t> sound = adb.Body(&at);
    // The section count directly follows the string table, so the difference of the two offsets is
    // the table's size.
    const uint32_t tableSize = static_cast<uint32_t>(at.sectionCount - at.table);
    // The record array holds 32-bit entries and runs to the end of the body.
    const uint32_t recordCount = static_cast<uint32_t>((sound.size() - at.records) / 4);

    using Damage = void (*)(std::vector<uint8_t>&, const testkit::AdbWriter::Layout&, uint32_t, uint32_t);
    const struct {
        // Serves both as the label of the case and as the text the log must contain, so it has to
        // match the reader's message.
        const char* what;
        Damage damage;
    } cases[] = {
        {"string table runs past the chunk",
         [](auto& body, auto& at, uint32_t, uint32_t) {
             testkit::AdbWriter::Patch(body, at.tableSize, 100000);
         }},
        {"string table without terminator",
         [](auto& body, auto& at, uint32_t size, uint32_t) { body[at.table + size - 1] = 'x'; }},
        {"section count runs past the chunk",
         [](auto& body, auto& at, uint32_t, uint32_t) {
             testkit::AdbWriter::Patch(body, at.sectionCount, 4000);
         }},
        {"section name outside the string table",
         [](auto& body, auto& at, uint32_t size, uint32_t) {
             // Offsets run from 0 to size - 1, which makes size the first one outside.
             testkit::AdbWriter::Patch(body, at.sections, size);
         }},
        // A section may start at the end of the records (it has none), not past it.
        {"first record outside the record array",
         [](auto& body, auto& at, uint32_t, uint32_t count) {
             // A section entry holds its name offset and then, 4 bytes on, the index of its first
             // record.
             testkit::AdbWriter::Patch(body, at.sections + 4, count + 1);
         }},
        {"record array runs past the chunk",
         [](auto& body, auto& at, uint32_t, uint32_t count) {
             testkit::AdbWriter::Patch(body, at.recordCount, count + 1);
         }},
        {"token outside the string table",
         [](auto& body, auto& at, uint32_t size, uint32_t) {
             // A record starts with its token count, so its first token lies 4 bytes in.
             testkit::AdbWriter::Patch(body, at.records + 4, size + 7);
         }},
        // A skipped record (32 tokens or more) still has to end inside the array.
        {"record outside the record array",
         [](auto& body, auto& at, uint32_t, uint32_t count) {
             // The record starts at entry 0 and claims count tokens. With the entry for the token
             // count itself it would need count + 1 entries, one more than there are.
             testkit::AdbWriter::Patch(body, at.records, count);
         }},
        // The last section's terminating 0 made a count.
        {"record outside the record array",
         [](auto& body, auto& at, uint32_t, uint32_t count) {
             testkit::AdbWriter::Patch(body, at.records + 4 * (count - 1), 0x4000);
         }},
        {"header token without terminator",
         [](auto& body, auto&, uint32_t, uint32_t) { body.assign(12, 'h'); }},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> body = sound;
        c.damage(body, at, tableSize, recordCount);
        ASSERT_TRUE(testkit::AdbWriter::WriteBody(dir.File("game_objects.adb"), body));
        // Cleared before Open, because the complaint is logged while the file is being opened.
        log.Clear();
        ResourceDatabase& objects = Open();
        EXPECT_EQ(objects.Reader().SectionCount(), 0u) << c.what;
        EXPECT_EQ(objects.Find(N("base_object")), nullptr) << c.what;
        EXPECT_TRUE(log.Contains("damaged") && log.Contains(c.what)) << c.what;
        // Same order as in TearDown; the next round then opens the rewritten file of the same name
        // with a new manager.
        db.reset();
        DatabaseManager::Destroy();
    }

    // The sound body loads, and so does a body with bytes after the records.
    std::vector<uint8_t> padded = sound;
    // The stored record count limits what is read, so bytes behind the array do no harm. Five of
    // them don't even fill whole 32-bit entries.
    padded.resize(padded.size() + 5, 0xEE);
    ASSERT_TRUE(testkit::AdbWriter::WriteBody(dir.File("game_objects.adb"), padded));
    log.Clear();
    EXPECT_NE(Open().Find(N("tank")), nullptr);
    EXPECT_EQ(DatabaseComplaints(), 0);
}

TEST_F(ResourceDatabaseTest, FilesWithoutTheChunkAreRefused)
{
    // The content is a valid command line, but a compiled file is never run as text, so tank must
    // not appear.
    dir.Write("game_objects.adb", "add_resource tank\n");
    ResourceDatabase& objects = Open();
    EXPECT_EQ(objects.Find(N("tank")), nullptr);
    EXPECT_TRUE(log.Contains("no asciidatabase chunk"));
}

} // namespace

// The fixture is in the unnamed namespace closed above, whose names remain visible in the rest of
// this source file.
TEST_F(ResourceDatabaseTest, PropertiesKeepTheOrderTheyWereFirstSetIn)
{
    ResourceDatabase& objects = Open();
    std::string lines = "add_resource many\n";
    std::vector<InternedName> expected;
    // Counting down makes the order of setting differ from any sorted order, so a container that
    // sorts its keys would fail here.
    for (int i = 40; i > 0; --i) {
        lines += "add_property many key" + std::to_string(i) + " " + std::to_string(i) + "\n";
        expected.push_back(N(("key" + std::to_string(i)).c_str()));
    }
    // KEY7 and key7 are one property, so no 41st entry appears and the name stays at index 40 - 7
    // = 33.
    lines += "add_property many KEY7 replaced\n"; // a replaced value keeps its first place
    Run(lines);
    Resource* many = objects.Find(N("many"));
    ASSERT_NE(many, nullptr);
    EXPECT_EQ(many->PropertyOrder(), expected);
    InternedName value;
    EXPECT_TRUE(many->GetProperty(N("key7"), value));
    EXPECT_STREQ(value.Text(), "replaced");

    Run("add_resource many\nadd_property many late 1\n");
    // Emptying a resource must clear the remembered order along with the values, or the forty old
    // names would still be listed before "late".
    EXPECT_EQ(many->PropertyOrder(), std::vector<InternedName>{N("late")});
}
