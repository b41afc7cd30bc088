// The avatar's part of the object state stream against bits written out by hand (texts, view angles,
// implant records, the health fraction, item timers), the details field, a detailed round trip between two
// avatars and through an object-create message, the reader's armour comparison and count bounds, and the
// copy of another avatar's state.
#include "game_objects/model/Avatar.h"

#include "game_objects/definitions/CertificationCatalog.h"
#include "game_objects/definitions/CertificationSet.h"
#include "game_objects/model/GameObjectNetMessageInterpreter.h"
#include "game_objects/model/ImplantSlots.h"
#include "game_objects/model/InventoryGrid.h"
#include "game_objects/model/Vehicle.h"
#include "messages/MessageBitStream.h"
#include "messages/ObjectLifecycleMessages.h"
#include "support/AvatarFixture.h"
#include "support/BitText.h"
#include "support/NamePrinter.h"
#include "support/ObjectCreateBytes.h"
#include "utils/Timer.h"

#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

namespace {

using testkit::BitsOf;
using testkit::BytesOfBits;
using testkit::FieldBits;
using Strings = std::vector<std::string>;

InternedName N(const char* text)
{
    return InternedName(text);
}

// Expected bits built field by field, keeping the absolute position so texts pad as the stream does.
class Bits {
public:
    explicit Bits(std::string start) : m_bits(std::move(start)) {}
    Bits& Field(uint32_t value, unsigned n)
    {
        m_bits += FieldBits(value, n);
        return *this;
    }
    Bits& Raw(const std::string& bits)
    {
        m_bits += testkit::Compact(bits);
        return *this;
    }
    // Length prefix, padding to the byte, then the units of the given width.
    Bits& Text(const std::u16string& text, unsigned unitBits)
    {
        if (text.size() <= 127) {
            Field(0x80u | static_cast<uint32_t>(text.size()), 8);
        } else {
            Field(static_cast<uint32_t>(text.size() >> 8), 8);
            Field(static_cast<uint32_t>(text.size() & 0xFF), 8);
        }
        while (m_bits.size() % 8 != 0)
            m_bits += '0';
        for (char16_t unit : text)
            Field(unit, unitBits);
        return *this;
    }
    Bits& Wide(const std::u16string& text) { return Text(text, 16); }
    Bits& Bytes(const std::string& text) { return Text(std::u16string(text.begin(), text.end()), 8); }
    const std::string& Str() const { return m_bits; }

private:
    std::string m_bits;
};

class AvatarStreamTest : public testkit::AvatarTestBase {
protected:
    AvatarStreamTest()
    {
        definitions.Define("carrier").Set("type", "vehicle");
        definitions.Define("pistol").Set("type", "weapon").Set("animationtype", "pistol");
        RebuildManager();
    }

    // The base part of the object's state, which the avatar's part follows.
    static std::string BaseBits(const Avatar& avatar, bool detailed)
    {
        MessageBitStream base;
        avatar.GameObject::WriteStateToStream(base, detailed);
        return BitsOf(base);
    }
    static std::string StateBits(const Avatar& avatar, bool detailed)
    {
        MessageBitStream stream;
        avatar.WriteStateToStream(stream, detailed);
        return BitsOf(stream);
    }
    static MessageBitStream StreamOf(const std::string& bits)
    {
        MessageBitStream stream;
        const std::vector<uint8_t> bytes = BytesOfBits(bits);
        stream.SetData(bytes.data(), static_cast<uint32_t>(bytes.size()));
        return stream;
    }
    static void Copy(const Avatar& from, Avatar& to, bool detailed, bool isChild = false)
    {
        MessageBitStream stream;
        from.WriteStateToStream(stream, detailed);
        stream.SetReadPosition(0);
        to.ReadStateFromStream(stream, detailed, isChild);
    }
    // The common fields of an avatar with the values of Plain below.
    static Bits Common(const Avatar& avatar, bool detailed, const std::u16string& name)
    {
        Bits bits(BaseBits(avatar, detailed));
        bits.Wide(name)
            .Field(4, 3)           // no armour
            .Field(0, 3)           // subtype
            .Field(1, 2)           // male
            .Field(0x53, 8)        // face
            .Field(1, 3)           // extra code
            .Field(0, 32)          // linked value
            .Field(7, 16)          // squad
            .Field(0, 16)          // server value
            .Field(0x01020304, 32) // outfit id
            .Wide(u"")             // outfit name
            .Field(9, 8)           // decal
            .Field(0, 3)           // training mode
            .Raw("1 0 0")          // capacitor shield, anchored, cloaking suppressed
            .Field(0xFF, 8)        // -128 >> 7
            .Field(0xFF, 8)
            .Field(2, 8)  // squad search
            .Field(3, 3); // grenade state
        return bits;
    }
    // An avatar of empire 0, male, without armour, with the values the golden records carry.
    Avatar* Plain(const std::u16string& name, uint16_t guid = 20)
    {
        Avatar* avatar = MakeAvatar("avatar", guid);
        avatar->SetEmpire(0);
        avatar->SetSex(Avatar::kSexMale);
        avatar->SetName(name);
        avatar->SetFace(0x53);
        avatar->SetSquadId(7);
        avatar->SetOutfitId(0x01020304);
        avatar->SetOutfitDecal(9);
        avatar->SetCapacitorShield(true);
        avatar->SetViewAngles(0, -128, -128);
        avatar->SetSquadSearchActive(2);
        avatar->SetHealth(50.0f);
        journal.Clear();
        return avatar;
    }
};

TEST_F(AvatarStreamTest, AShortRecordBitByBit)
{
    Avatar* avatar = Plain(u"abc");
    ASSERT_EQ(BaseBits(*avatar, false).size(), 84u); // position, angles, no velocity, empire, alive
    // Health 50 of 100 is 127.5, which rounds to the even 128.
    const std::string expected = Common(*avatar, false, u"abc")
                                     .Field(128, 8) // health fraction
                                     .Field(1, 5)   // battle rank 1
                                     .Field(0, 3)   // command rank 0
                                     .Field(0, 2)   // no active implant
                                     .Str();
    EXPECT_EQ(StateBits(*avatar, false), expected);
    // The name's prefix is the one byte 0x83, then padding from bit 92 to 96.
    EXPECT_EQ(expected.substr(84, 12), "100000110000");

    // A name of 200 characters: the bytes 0x00 and 0xC8, padding, 3200 bits.
    const std::u16string longName(200, u'x');
    avatar->SetName(longName);
    const std::string bits = StateBits(*avatar, false);
    EXPECT_EQ(bits.substr(84, 20), "00000000110010000000");
    EXPECT_EQ(bits, Common(*avatar, false, longName).Field(128, 8).Field(1, 5).Field(0, 3).Field(0, 2).Str());

    // A child omits the health fraction; a maximum of 0 sends 0.
    avatar->SetName(u"abc");
    Vehicle* carrier = static_cast<Vehicle*>(manager->Create("carrier", 40));
    carrier->AddChild(avatar, 0);
    EXPECT_EQ(StateBits(*avatar, false),
              Common(*avatar, false, u"abc").Field(1, 5).Field(0, 3).Field(0, 2).Str());
    avatar->RemoveFromParent();
    avatar->SetMaxHealth(0.0f);
    EXPECT_EQ(StateBits(*avatar, false),
              Common(*avatar, false, u"abc").Field(0, 8).Field(1, 5).Field(0, 5).Str());
}

TEST_F(AvatarStreamTest, ADetailedRecordBitByBit)
{
    Avatar* avatar = Plain(u"abc");
    avatar->SetBattleExperience(300);
    avatar->SetOutfitTitle(2);
    avatar->SetOutfitPoints(5);
    avatar->SetImplantSlotCount(2);
    ASSERT_TRUE(avatar->SetImplant(0, 9));
    ASSERT_TRUE(avatar->SetImplantEnabled(0, true));
    ASSERT_TRUE(avatar->SetImplantActive(0, true));
    const uint32_t now = static_cast<uint32_t>(Timer::Instance()->GetCalendarTime());
    avatar->SetItemTimer(N("kit"), now + 30);
    avatar->SetItemTimer(N("old_kit"), now); // expired: not written
    avatar->MarkXpEventSeen(N("saw"));

    Bits expected = Common(*avatar, true, u"abc");
    expected.Field(300, 32)
        .Field(0, 32)
        .Field(0, 32) // grief 0.0
        .Field(0, 32) // lock 0.0
        .Field(100, 16)
        .Field(50, 16)
        .Field(0, 16) // armour points without armour
        .Field(100, 16)
        .Field(0, 16) // no vehicle
        .Field(2, 3)
        .Field(5, 32)
        .Field(4, 8);
    const std::vector<InternedName>& held = avatar->GetCertifications()->GetNames();
    expected.Field(static_cast<uint32_t>(held.size()), 8);
    for (const InternedName& name : held)
        expected.Field(static_cast<uint32_t>(GetCertificationId(name)), 8);
    expected
        .Raw("0")            // not neutralising
        .Raw("00001001 1 1") // slot 0: implant 9, enabled, active
        .Raw("11111111")     // slot 1: empty
        .Field(1, 8)         // one running item timer
        .Bytes("kit")
        .Field(30, 16)
        .Field(1, 32)
        .Bytes("saw");
    EXPECT_EQ(StateBits(*avatar, true), expected.Str());
}

TEST_F(AvatarStreamTest, ViewAnglesComeBackOnTheirStep)
{
    Avatar* from = Plain(u"abc");
    Avatar* to = MakeAvatar("avatar", 21);
    Copy(*from, *to, false);
    // 0xFF comes back as 32640: the second angle as it is, the third reduced to the same direction.
    EXPECT_EQ(to->GetViewAngles().x, 0);
    EXPECT_EQ(to->GetViewAngles().y, 32640);
    EXPECT_EQ(to->GetViewAngles().z, 16256);
}

TEST_F(AvatarStreamTest, ADetailedRoundTripBetweenTwoAvatars)
{
    Avatar* from = Plain(u"Someone");
    // Angles a turn apart travel alike; these come back as written.
    from->SetViewAngles(0, 384, 1280);
    Vehicle* vehicle = static_cast<Vehicle*>(manager->Create("carrier", 40));
    from->SetControlledVehicle(vehicle);
    from->SetOutfitName(u"Outfit");
    from->SetExtraCode(5);
    from->SetLinkedValue(0x12345678u);
    from->SetServerValue(0xBEEF);
    from->SetTrainingMode(2);
    from->SetGrenadeState(1);
    from->SetBattleExperience(5000);
    from->SetCommandExperience(700);
    from->SetGriefPoints(12.5f);
    from->SetCertificationPoints(9);
    from->AddCertification(GetCertificationName(5));
    from->StartNeutralizeTimer(GetCertificationName(5), 90);
    // The reader counts implant records by its own unlocked slots, which its rank opens as the writer's did.
    ASSERT_GE(from->GetImplantSlotCount(), 1u);
    from->SetImplant(0, 5);
    from->SetStamina(60.0f);
    from->SetItemTimer(N("medkit_timer"), static_cast<uint32_t>(Timer::Instance()->GetCalendarTime()) + 100);
    from->MarkXpEventSeen(N("saw_tower"));
    from->MarkXpEventSeen(N("saw_base"));
    from->SetArmorType(Avatar::kArmorLite, 0);
    from->SetArmor(33.0f);

    Avatar* to = MakeAvatar("avatar", 21);
    Copy(*from, *to, true);
    EXPECT_EQ(to->GetName(), u"Someone");
    EXPECT_EQ(to->mEmpire, 0);
    EXPECT_EQ(to->GetArmorType(), Avatar::kArmorLite);
    EXPECT_EQ(to->GetArmor(), 33.0f);
    EXPECT_EQ(to->GetControlledVehicle(), vehicle);
    EXPECT_EQ(to->mOutfitName, u"Outfit");
    EXPECT_EQ(to->mExtraCode, 5);
    EXPECT_EQ(to->mLinkedValue, 0x12345678u);
    // A value that is no guid names no object, and is never taken as one's address.
    EXPECT_EQ(to->GetLinkedObject(), nullptr);
    EXPECT_EQ(to->mServerValue, 0xBEEF);
    EXPECT_EQ(to->GetTrainingMode(), 2);
    EXPECT_EQ(to->mGrenadeState, 1);
    EXPECT_EQ(to->GetBattleExperience(), 5000u);
    EXPECT_EQ(to->GetCommandExperience(), 700u);
    EXPECT_EQ(to->GetGriefPoints(), 12.5f);
    EXPECT_EQ(to->GetCertificationPoints(), 9);
    EXPECT_TRUE(to->HasCertification(GetCertificationName(5)));
    EXPECT_EQ(to->GetNeutralizeRemaining(), 90u);
    EXPECT_EQ(to->GetImplantSlotCount(), from->GetImplantSlotCount());
    EXPECT_EQ(to->GetImplants()->GetImplantType(0), 5);
    EXPECT_EQ(to->mStamina, 60.0f);
    EXPECT_EQ(to->GetItemTimer(N("medkit_timer")), from->GetItemTimer(N("medkit_timer")));
    EXPECT_FALSE(to->IsXpEventNew(N("saw_tower")));
    EXPECT_FALSE(to->IsXpEventNew(N("saw_base")));
    EXPECT_EQ(to->mHealth, 50.0f);
    // What the reader took, it writes again bit for bit (its base part differs only in nothing).
    EXPECT_EQ(StateBits(*to, true), StateBits(*from, true));
}

TEST_F(AvatarStreamTest, TheLinkedValueFromTheWireNamesAnObjectOnlyByItsGuid)
{
    Avatar* linked = MakeAvatar("avatar", 40);
    // Any 32-bit value may arrive: only the guid of a living object names one, and none is ever read as an
    // address.
    const struct {
        uint32_t value;
        GameObject* expected;
    } cases[] = {
        {0u, nullptr},          {40u, linked},          {41u, nullptr},         {0x10028u, nullptr},
        {0x12345678u, nullptr}, {0xFFFFFFFFu, nullptr}, {0x80000000u, nullptr},
    };
    Avatar* from = Plain(u"Linked", 22);
    Avatar* to = MakeAvatar("avatar", 23);
    for (const auto& entry : cases) {
        from->SetLinkedValue(entry.value);
        Copy(*from, *to, false);
        EXPECT_EQ(to->GetLinkedValue(), entry.value) << entry.value;
        EXPECT_EQ(to->GetLinkedObject(), entry.expected) << entry.value;
    }
}

TEST_F(AvatarStreamTest, AnAvatarComesBackThroughAnObjectCreateMessageHoldingItsItem)
{
    Avatar* avatar = Plain(u"Holder");
    avatar->SetViewAngles(0, 384, 1280);
    avatar->SetArmorType(Avatar::kArmorLite, 0);
    GameObject* pistol = manager->Create("pistol", 30);
    GameObject* medkit = manager->Create("medkit", 31);
    avatar->AddChild(pistol, 1);
    avatar->AddChild(medkit, 7);
    avatar->SetHeldObject(pistol);
    MessageBitStream written;
    avatar->WriteDescriptionToStream(written, true);
    const std::vector<uint8_t> message = testkit::ObjectCreateBytes(*avatar, true);

    manager->Reset();
    ObjectCreateMessage create;
    create.UnpackFrom(message.data(), message.size());
    GameObjectNetMessageInterpreter interpreter(manager.get());
    GameObject* object = interpreter.OnReceive(create);
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->IsKindOf(kGameObjectTypeAvatar));
    auto* copy = static_cast<Avatar*>(object);
    EXPECT_EQ(copy->GetName(), u"Holder");
    EXPECT_EQ(copy->GetHeldObject(), manager->GetObject(30));
    ASSERT_NE(copy->GetInventoryGrid(), nullptr);
    EXPECT_TRUE(copy->GetInventoryGrid()->Contains(manager->GetObject(31)));
    MessageBitStream again;
    copy->WriteDescriptionToStream(again, true);
    EXPECT_EQ(BitsOf(again), BitsOf(written));
}

TEST_F(AvatarStreamTest, TheDetailsFieldNamesTheHeldSlot)
{
    Avatar* avatar = Plain(u"a");
    GameObject* pistol = manager->Create("pistol", 30);
    GameObject* thing = manager->Create("thing", 31);
    avatar->AddChild(pistol, 2);
    avatar->AddChild(thing, 3);
    MessageBitStream none;
    avatar->WriteDetailsToStream(none, true);
    EXPECT_EQ(BitsOf(none), "111");

    struct Case {
        const char* bits;
        GameObject* held;
    };
    avatar->SetHeldObject(pistol);
    const Case cases[] = {
        {"111", pistol}, // 7 keeps the held item
        {"011", pistol}, // slot 3 holds no inventory object
        {"100", pistol}, // slot 4 is empty
        {"010", pistol}, // slot 2: the same item, no event
    };
    for (const Case& c : cases) {
        MessageBitStream stream = StreamOf(c.bits);
        avatar->ReadDetailsFromStream(stream, true, false);
        EXPECT_EQ(avatar->GetHeldObject(), c.held) << c.bits;
    }
    avatar->SetHeldObject(nullptr);
    MessageBitStream two = StreamOf("010");
    avatar->ReadDetailsFromStream(two, true, false);
    EXPECT_EQ(avatar->GetHeldObject(), pistol);
    MessageBitStream held;
    avatar->WriteDetailsToStream(held, true);
    EXPECT_EQ(BitsOf(held), "010");
}

TEST_F(AvatarStreamTest, TheReaderComparesTheStoredArmourType)
{
    Avatar* from = Plain(u"a");
    from->mArmorType = Avatar::kArmorHeavy; // no armour object: the type is reported as stored
    from->mArmorSubtype = 1;
    // Empire and sex as the record gives them, set without building anything.
    Avatar* same = MakeAvatar("avatar", 21);
    same->mEmpire = 0;
    same->mSex = Avatar::kSexMale;
    same->mArmorType = Avatar::kArmorHeavy;
    same->mArmorSubtype = 1;
    Avatar* other = MakeAvatar("avatar", 22);
    other->mEmpire = 0;
    other->mSex = Avatar::kSexMale;
    journal.Clear();

    Copy(*from, *same, false);
    EXPECT_EQ(same->mArmor, nullptr);
    Copy(*from, *other, false);
    ASSERT_NE(other->mArmor, nullptr);
    int rebuilt = 0;
    for (const std::string& line : Lines())
        rebuilt += line.rfind("47 ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(other->GetArmorType(), Avatar::kArmorHeavy);
}

TEST_F(AvatarStreamTest, CountsFromTheWireAreBounded)
{
    // The last 40 bits of a plain detailed record are the item timer count and the first-time event count.
    Avatar* from = Plain(u"a");
    const std::string bits = StateBits(*from, true);
    const std::string head = bits.substr(0, bits.size() - 40);
    struct Case {
        const char* what;
        std::string tail;
    };
    const Case cases[] = {
        {"255 timers in 32 bits", FieldBits(255, 8) + FieldBits(0, 32)},
        {"more first-time events than 4096", FieldBits(0, 8) + FieldBits(4097, 32)},
        {"first-time events beyond the bits left", FieldBits(0, 8) + FieldBits(2, 32)},
    };
    for (const Case& c : cases) {
        Avatar* to = MakeAvatar("avatar", 21);
        MessageBitStream stream = StreamOf(head + c.tail);
        EXPECT_THROW(to->ReadStateFromStream(stream, true, false), BitStream::EBufferUnderflow) << c.what;
        EXPECT_EQ(to->GetName(), u"a") << c.what; // what came before stays
        EXPECT_EQ(to->GetItemTimerCount(), 0u) << c.what;
        manager->DestroyGameObject(to, true);
        manager->Update();
    }
    Avatar* to = MakeAvatar("avatar", 21);
    MessageBitStream stream = StreamOf(bits);
    EXPECT_NO_THROW(to->ReadStateFromStream(stream, true, false));
}

TEST_F(AvatarStreamTest, TheWriterCapsItemTimersAtTheCountField)
{
    Avatar* from = Plain(u"a");
    const uint32_t now = static_cast<uint32_t>(Timer::Instance()->GetCalendarTime());
    for (int i = 0; i < 300; ++i)
        from->SetItemTimer(N(("t" + std::to_string(i)).c_str()), now + 5);
    Avatar* to = MakeAvatar("avatar", 21);
    Copy(*from, *to, true);
    EXPECT_EQ(to->GetItemTimerCount(), 255u);
}

TEST_F(AvatarStreamTest, AShortRecordAnnouncesActiveImplantsAndSetsRanks)
{
    Avatar* from = Plain(u"a");
    from->SetBattleExperience(5000);
    from->SetImplantSlotCount(2);
    from->SetImplant(1, 9);
    from->SetImplantEnabled(1, true);
    from->SetImplantActive(1, true);
    Avatar* to = MakeAvatar("avatar", 21);
    Copy(*from, *to, false);
    EXPECT_EQ(to->GetBattleRank(), from->GetBattleRank());
    EXPECT_EQ(to->GetBattleExperience(), GetBattleRankThreshold(from->GetBattleRank()));
    EXPECT_EQ(to->mHealth, 100.0f * 128.0f / 255.0f);
    EXPECT_EQ(to->GetImplants()->GetImplantType(0), kNoImplant);
    int announced = 0;
    for (const std::string& line : Lines())
        announced += line == "86 #21 slot=0 type=9 flag=1" ? 1 : 0;
    EXPECT_EQ(announced, 1);
}

TEST_F(AvatarStreamTest, CopyingAnotherAvatarsState)
{
    Avatar* from = Plain(u"Model");
    from->SetArmorType(Avatar::kArmorLite, 0);
    from->SetCommandExperience(700);
    from->AddCertification(GetCertificationName(6));
    from->SetImplantSlotCount(1);
    from->SetImplant(0, 5);
    from->MarkXpEventSeen(N("saw_tower"));
    Avatar::Shortcut shortcut;
    shortcut.kind = 3;
    shortcut.text1 = "x";
    from->SetShortcut(shortcut, 5);
    from->SetFavorite(4, u"Fav", "kit", 1, 0);
    from->mDefaultFavorite = 4;
    from->SetLinkedValue(77);

    Avatar* to = MakeAvatar("avatar", 21);
    to->CopyAvatarState(*from);
    EXPECT_EQ(to->GetName(), u"Model");
    EXPECT_EQ(to->mEmpire, 0);
    EXPECT_EQ(to->GetSex(), Avatar::kSexMale);
    EXPECT_EQ(to->GetArmorType(), Avatar::kArmorLite);
    EXPECT_EQ(to->GetCommandExperience(), 700u);
    EXPECT_TRUE(to->HasCertification(GetCertificationName(6)));
    EXPECT_EQ(to->GetImplantSlotCount(), 1u);
    EXPECT_EQ(to->GetImplants()->GetImplantType(0), 5);
    EXPECT_FALSE(to->IsXpEventNew(N("saw_tower")));
    EXPECT_EQ(to->GetShortcut(5)->kind, 3);
    EXPECT_TRUE(to->HasFavorite(4));
    EXPECT_EQ(to->mDefaultFavorite, 4);
    // Not copied: the linked value, health, view and flags.
    EXPECT_EQ(to->GetLinkedObject(), nullptr);
    EXPECT_EQ(to->mHealth, 100.0f);
    EXPECT_EQ(to->GetViewAngles().y, 0);
    EXPECT_EQ(to->mAvatarFlags & Avatar::kAvatarCapacitorShield, 0u);
}

} // namespace
