// The "ic_" commands: their tokens, argument checks, texts and effects on the client object manager.
#include "vlclient/scripting/ClientObjectCommands.h"

#include "game_objects/model/Avatar.h"
#include "game_objects/model/AvatarProgressionTables.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
#include "utils/DebugTrace.h"
#include "utils/InternedName.h"
#include "utils/LeadingNumber.h"
#include "vlclient/objects/ClientGameObjectManager.h"
#include "vlclient/scripting/ClientObjectCommandSession.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <limits>

namespace {

// Turns console command words into changes on the client's game objects. The constructor registers
// each table row's token under its index, and CommandCallback uses that same index to find the
// row, checks that the session is offline and that the token count fits, and then passes the
// arguments to a helper. Helpers look guids up in the manager on each call and keep no object
// between commands. Some mistakes are reported and others ignored without a word, depending on the
// command. The rows, the command ids and the switch must stay in step, since nothing else ties a
// token to its action.
struct IcCommandRow {
    // Registered as the command word, and reused by SetAvatarValue as the prefix of its messages.
    const char* token;
    // Accepted token counts, the command word included.
    size_t minTokens;
    // Inclusive, like the minimum.
    size_t maxTokens;
    // The usage text for a wrong count or a session that is not offline; null: the row's own form below.
    const char* usage;
    // A wrong count says nothing (the usage is only reported while not offline).
    bool silentCount;
};

// An upper limit no argument list reaches: commands with it accept further tokens and ignore them.
constexpr size_t kAnyTokens = std::numeric_limits<size_t>::max();

// In command id order.
const IcCommandRow kIcCommands[ClientObjectCommands::kCommandCount] = {
    {"ic_create", 6, 7, "ic_create <name> <x> <y> <z> <guid> [quantity]\n", false},
    {"ic_create_attach", 4, 6, "ic_create_attach <name> <guid> <parent_guid> [quantity]\n", false},
    {"ic_delete", 2, 2, "Usage: ic_delete <guid>\n", false},
    {"ic_attach", 4, 4, nullptr, false},
    {"ic_attach_holster", 4, 4, nullptr, false},
    {"ic_detach", 2, 2, "Usage: ic_detach <child_guid>\n", false},
    {"ic_pickup", 3, 3, "Usage: ic_pickup <child_guid> <parent_guid>\n", false},
    {"ic_restore", 2, 2, "Usage: ic_restore <guid>\n", true},
    {"ic_reload", 2, 2, "Usage: ic_reload <guid>\n", true},
    {"ic_release", 2, 2, "Usage: ic_release <guid>\n", true},
    {"ic_setskin", 3, kAnyTokens, "Usage: ic_setskin <guid> <skin> [Suffix]\n", false},
    {"ic_setorient", 5, 5, "Usage: ic_setorient <guid> <a> <b> <c>\n", true},
    {"ic_setgender", 2, 3, "Usage: ic_setgender <guid> [gender]\n", false},
    {"ic_setface", 3, 3, "Usage: ic_setface <guid> <faceid>\n", false},
    {"ic_setarmortype", 2, kAnyTokens, "Usage: ic_setarmortype <guid> [letter]\n", false},
    {"ic_setempire", 2, 3, "Usage: ic_setempire <guid> [empire]\n", false},
    {"ic_setbattlerank", 3, 3, "Usage: ic_setbattlerank <guid> <rank>\n", false},
    {"ic_setcommandrank", 3, 3, "Usage: ic_setcommandrank <guid> <rank>\n", false},
    {"ic_sethealth", 3, 3, "Usage: ic_sethealth <guid> <health>\n", false},
    {"ic_setarmor", 3, 3, "Usage: ic_setarmor <guid> <armor>\n", false},
    {"ic_setstamina", 3, 3, "Usage: ic_setstamina <guid> <stamina>\n", false},
    {"ic_setname", 3, 3, "Usage: ic_setname <guid> <name>\n", false},
    {"ic_setheldobject", 3, 3, "Usage: ic_setheldobject <parentguid> <childguid>\n", false},
};

// The armour type an "ic_setarmortype" letter chooses; -1 for a letter that chooses none.
int32_t IcArmorTypeOfLetter(char letter)
{
    // Either case is accepted. The cast matters because toupper is undefined for negative char
    // values. The numbers are not consecutive: N gives 5, not 4.
    switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'L':
        return 0;
    case 'M':
        return 1;
    case 'H':
        return 2;
    case 'S':
        return 3;
    case 'N':
        return 5;
    default:
        return -1;
    }
}

// Recognises the "T" that stands for the inspected object in place of a guid. Only the first
// letter counts, so "target" works as well.
bool IcStartsWithT(const std::string& text)
{
    return !text.empty() && (text[0] == 't' || text[0] == 'T');
}

// Tells a slot number from a slot name. A sign is no digit, so "-1" is treated as a name.
bool IcStartsWithDigit(const std::string& text)
{
    return !text.empty() && std::isdigit(static_cast<unsigned char>(text[0])) != 0;
}

// Degrees to the nearest angle unit, kept within the 16-bit angle range.
int32_t IcAngleUnits(const std::string& degrees)
{
    const double units =
        std::nearbyint(ParseLeadingDouble(degrees) * ClientObjectCommands::kAngleUnitsPerDegree);
    // Must come before the integer conversion, which is undefined for NaN, infinity or values out
    // of range; such input gives angle 0.
    if (!std::isfinite(units) || std::fabs(units) > 1.0e9)
        return 0;
    // Keeps the low 16 bits and reads them as signed, so angles wrap: 40000 units become -25536,
    // and -1 stays -1.
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int64_t>(units) & 0xFFFF));
}

// Accepts null, so the result of a lookup can be passed straight in. The casts to Avatar rely on
// this test.
bool IcIsAvatar(const GameObject* object)
{
    return object != nullptr && object->IsKindOf(kGameObjectTypeAvatar);
}

bool IcIsItem(const GameObject* object)
{
    return object != nullptr && object->IsKindOf(kGameObjectTypeInventoryObject);
}

} // namespace

// Keeps a reference to the manager, which must outlive this object.
ClientObjectCommands::ClientObjectCommands(ClientGameObjectManager& manager) : m_manager(manager)
{
    for (int32_t id = 0; id < kCommandCount; ++id)
        AddToken(InternedName(kIcCommands[id].token), id);
}

// Keeps the number as typed for messages beside the 16-bit guid used for lookups: "65537" gives
// 65537 and guid 1, "-1" gives -1 and guid 65535.
ClientObjectCommands::GuidArgument ClientObjectCommands::ParseGuid(std::string_view text)
{
    const int32_t parsed = ParseLeadingInt(text);
    return {parsed, static_cast<uint16_t>(static_cast<uint32_t>(parsed))};
}

// Formats into a fixed buffer, so a message is cut after 511 characters. It goes to the sink when
// one is set, else to the debug output.
void ClientObjectCommands::Report(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    if (m_reportSink)
        m_reportSink(text);
    else
        DebugPrint(nullptr, "%s", text);
}

// Rows without a usage text share one form that names the command word as it was given, which lets
// the two attach commands use the same line.
void ClientObjectCommands::ReportUsage(int32_t id, const std::string& word)
{
    if (const char* usage = kIcCommands[id].usage)
        Report("%s", usage);
    else
        Report("Usage: %s <child_guid> <parent_guid> <slotname>\n", word.c_str());
}

GameObject* ClientObjectCommands::Find(uint16_t guid) const
{
    return m_manager.GetObject(guid);
}

void ClientObjectCommands::CommandCallback(int id, const std::vector<std::string>& args)
{
    // The id indexes the table and args[0] is read for the usage text, so both are checked first.
    if (id < 0 || id >= kCommandCount || args.empty())
        return;
    const IcCommandRow& row = kIcCommands[id];
    // Online, no command runs: a create or "ic_delete T" would forge what only the server may do.
    if (!ClientObjectCommandSession::Get().IsOffline()) {
        ReportUsage(id, args[0]);
        return;
    }
    // Past this check a helper may read every argument up to the row's minimum without testing;
    // only the optional ones need a size check.
    if (args.size() < row.minTokens || args.size() > row.maxTokens) {
        if (!row.silentCount)
            ReportUsage(id, args[0]);
        return;
    }
    switch (id) {
    case kCreate:
        Create(args);
        return;
    case kCreateAttach:
        CreateAttach(args);
        return;
    case kDelete:
        Delete(args);
        return;
    case kAttach:
    // Both words do the same: the slot is looked up on the parent, and a missing object or unknown
    // slot ends the command silently.
    case kAttachHolster: {
        GameObject* child = Find(ParseGuid(args[1]).guid);
        GameObject* parent = Find(ParseGuid(args[2]).guid);
        uint32_t slot = 0;
        if (child != nullptr && parent != nullptr && ResolveSlot(*parent, args[3], slot))
            Attach(*parent, *child, slot);
        return;
    }
    case kDetach:
        // An object without a parent is left alone.
        if (GameObject* child = Find(ParseGuid(args[1]).guid); child != nullptr && child->mParent != nullptr)
            child->RemoveFromParent();
        return;
    case kPickup:
        // Only the parent is looked up. The child's number goes into the event as parsed, not cut
        // to 16 bits, and nothing here checks that the child exists.
        if (GameObject* parent = Find(ParseGuid(args[2]).guid))
            parent->PostEvent(2, ParseLeadingInt(args[1]), 0);
        return;
    case kRestore:
        // Restore, reload and release differ only in the event number they post to the object.
        TriggerEvent(args, 1);
        return;
    case kReload:
        TriggerEvent(args, 5);
        return;
    case kRelease:
        TriggerEvent(args, 19);
        return;
    case kSetSkin: {
        const GuidArgument guid = ParseGuid(args[1]);
        if (Find(guid.guid) == nullptr)
            Report("ic_setskin: Invalid guid %d\n", guid.parsed);
        return;
    }
    case kSetOrient:
        SetOrient(args);
        return;
    case kSetGender:
        SetGender(args);
        return;
    case kSetArmorType:
        SetArmorType(args);
        return;
    case kSetEmpire:
        SetEmpire(args);
        return;
    case kSetBattleRank:
    case kSetCommandRank:
        SetRank(args, id == kSetCommandRank);
        return;
    case kSetHealth:
        SetHealth(args);
        return;
    // Takes the remaining ids: face, armour, stamina, name and held object.
    default:
        SetAvatarValue(id, args);
        return;
    }
}

// Makes the object under the given guid, then sets its quantity and position. A bad quantity is
// corrected and reported, but does not stop the creation.
void ClientObjectCommands::Create(const std::vector<std::string>& args)
{
    const InternedName name(args[1].c_str());
    // The command word counts as a token, so seven tokens mean the optional quantity is present at
    // index 6.
    int32_t quantity = args.size() == 7 ? ParseLeadingInt(args[6]) : 1;
    if (quantity < 1) {
        Report("ic_create: quantity must be >= 1, was %d.  Assuming quantity = 1\n", quantity);
        quantity = 1;
    }
    const float x = static_cast<float>(ParseLeadingDouble(args[2]));
    const float y = static_cast<float>(ParseLeadingDouble(args[3]));
    float z = 0.0f;
    // Any height token containing "sur" asks for the ground height at x and y in place of a
    // number.
    if (args[4].find("sur") != std::string::npos) {
        // On the ground: the probe stands at the ground's zero level, reaching 1000 up and down from there.
        z = ClientObjectCommandSession::Get().GroundHeightAt({x, y, 0.0f});
        // The session answers 0 when its probe hits nothing, so 0 is swapped for the fallback
        // height.
        if (z == 0.0f)
            z = kNoGroundHeight;
    } else {
        z = static_cast<float>(ParseLeadingDouble(args[4]));
    }
    GameObject* object = m_manager.CreateGameObject(name, ParseGuid(args[5]).guid, 0);
    if (object == nullptr) {
        Report("ic_create: could not create object of type %s\n", name.Text());
        return;
    }
    // Only inventory objects take a quantity; for any other kind the request is reported and the
    // object is kept.
    if (quantity > 1) {
        if (IcIsItem(object))
            object->SetQuantity(quantity);
        else
            Report("ic_create: quantity must be 1 for objects of type %s\n", name.Text());
    }
    object->SetPosition({x, y, z});
    object->SetStateReceived(true);
}

// Works like Create, but puts the new object into a parent's slot in place of a world position.
// The slot is the sixth token, so it can be given only together with a quantity; without it slot 0
// is used.
void ClientObjectCommands::CreateAttach(const std::vector<std::string>& args)
{
    const InternedName name(args[1].c_str());
    int32_t quantity = args.size() >= 5 ? ParseLeadingInt(args[4]) : 1;
    if (quantity < 1) {
        Report("ic_create_attach: quantity must be >= 1, was %d.  Assuming quantity = 1\n", quantity);
        quantity = 1;
    }
    GameObject* object = m_manager.CreateGameObject(name, ParseGuid(args[2]).guid, 0);
    if (object == nullptr)
        return;
    if (quantity > 1) {
        if (IcIsItem(object))
            object->SetQuantity(quantity);
        else
            Report("ic_create_attach: quantity must be 1 for objects of type %s\n", name.Text());
    }
    GameObject* parent = Find(ParseGuid(args[3]).guid);
    uint32_t slot = 0;
    // The object already exists here, so an unknown parent or slot leaves it in the manager
    // without a parent.
    if (parent == nullptr || (args.size() == 6 && !ResolveSlot(*parent, args[5], slot)))
        return;
    // The parent is marked only when it has taken the child.
    if (Attach(*parent, *object, slot))
        parent->SetStateReceived(true);
}

// Has two routes: "T" sends the inspected object through the session's server-style deletion,
// while a guid removes the object directly from the manager. With "T" and nothing inspected,
// nothing happens and nothing is reported.
void ClientObjectCommands::Delete(const std::vector<std::string>& args)
{
    if (IcStartsWithT(args[1])) {
        if (GameObject* inspected = ClientObjectCommandSession::Get().GetInspectedObject())
            ClientObjectCommandSession::Get().DeleteAsServer(inspected->mGuid);
        return;
    }
    const GuidArgument guid = ParseGuid(args[1]);
    if (GameObject* object = Find(guid.guid))
        m_manager.RemoveObject(object, true);
    else
        Report("ic_delete: Invalid guid %d\n", guid.parsed);
}

// Posts the event with both of its values zero; the object's own event handling does the rest.
void ClientObjectCommands::TriggerEvent(const std::vector<std::string>& args, int32_t type)
{
    const GuidArgument guid = ParseGuid(args[1]);
    if (GameObject* object = Find(guid.guid))
        object->PostEvent(type, 0, 0);
    else
        Report("Guid %d not found to trigger event.", guid.parsed);
}

// The three angles are given in degrees and converted one by one. An unknown guid is ignored
// silently.
void ClientObjectCommands::SetOrient(const std::vector<std::string>& args)
{
    if (GameObject* object = Find(ParseGuid(args[1]).guid))
        object->SetOrientation(
            EulerAngles16{IcAngleUnits(args[2]), IcAngleUnits(args[3]), IcAngleUnits(args[4])});
}

// Returns null after reporting why, so callers just stop. Anything returned has passed the avatar
// test, which is what makes the callers' cast to Avatar valid. The `end` text also picks the
// wording: "\n" gives "Guid 12 is not an avatar", ".\n" gives "guid 12 is not an avatar."
GameObject* ClientObjectCommands::FindAvatar(const std::string& guidText, const char* prefix, const char* end)
{
    const GuidArgument guid = ParseGuid(guidText);
    GameObject* object = Find(guid.guid);
    // The early setters write "Guid" and end without a full stop; the later ones write "guid" and end with
    // one.
    const bool early = end[0] == '\n';
    if (object == nullptr) {
        Report("%s: Invalid guid %d%s", prefix, guid.parsed, end);
        return nullptr;
    }
    if (!IcIsAvatar(object)) {
        Report("%s: %s %d is not an avatar%s", prefix, early ? "Guid" : "guid", guid.parsed, end);
        return nullptr;
    }
    return object;
}

// Leaving the gender out sets sex 0; otherwise the avatar itself judges the name, and a refusal is
// reported.
void ClientObjectCommands::SetGender(const std::vector<std::string>& args)
{
    auto* avatar = static_cast<Avatar*>(FindAvatar(args[1], "ic_setgender", "\n"));
    if (avatar == nullptr)
        return;
    if (args.size() == 2) {
        avatar->SetSex(0);
        return;
    }
    if (!avatar->SetSexByName(args[2].c_str()))
        Report("ic_setgender: %s is not a valid gender type, valid types are: [M]ale, [F]emale, [N]one\n",
               args[2].c_str());
}

void ClientObjectCommands::SetArmorType(const std::vector<std::string>& args)
{
    // Without a letter the avatar gets the lite armour, the one every soldier starts in.
    int32_t type = 0;
    if (args.size() >= 3) {
        // Only the first character counts, so "heavy" and "H" are the same. An empty token becomes
        // '\0', which matches no letter and is reported.
        type = IcArmorTypeOfLetter(args[2].empty() ? '\0' : args[2][0]);
        // The letter is judged before the avatar is looked up, so with both wrong only the letter
        // is reported.
        if (type < 0) {
            Report(
                "ic_setarmortype: %s is not a valid armor type, valid types are: [L]ite, [M]edium, [H]eavy, "
                "[S]tealth, [N]one\n",
                args[2].c_str());
            return;
        }
    }
    if (auto* avatar = static_cast<Avatar*>(FindAvatar(args[1], "ic_setarmortype", "\n")))
        avatar->SetArmorType(type, 0);
}

// Accepts any game object, not just avatars. A number followed directly by "m" is a map object id,
// otherwise a guid: "12m" looks for map object 12, "12" for guid 12.
void ClientObjectCommands::SetEmpire(const std::vector<std::string>& args)
{
    int64_t number = 0;
    const size_t read = ReadLeadingInteger(args[1], number);
    // Clamped before narrowing, so an oversized number becomes the nearest 32-bit limit and does
    // not wrap to some other value.
    const int32_t parsed = static_cast<int32_t>(std::clamp<int64_t>(number, INT32_MIN, INT32_MAX));
    GameObject* object = nullptr;
    // `read` is where the number ended; testing it against the length first keeps the index inside
    // the text.
    if (read > 0 && read < args[1].size() && (args[1][read] == 'M' || args[1][read] == 'm'))
        object = m_manager.FindObjectByMapObjectId(parsed);
    else
        object = Find(static_cast<uint16_t>(static_cast<uint32_t>(parsed)));
    if (object == nullptr) {
        Report("ic_setempire: Invalid guid %d\n", parsed);
        return;
    }
    // Without an empire argument the object is made neutral.
    if (args.size() == 3)
        object->SetEmpireByTag(args[2].c_str());
    else
        object->SetEmpire(GameObject::kEmpireNone);
}

// A rank is set through experience: the avatar gets the threshold of the wanted rank from the
// command or battle table.
void ClientObjectCommands::SetRank(const std::vector<std::string>& args, bool command)
{
    auto* avatar =
        static_cast<Avatar*>(FindAvatar(args[1], command ? "ic_setcommandrank" : "ic_setbattlerank", ".\n"));
    if (avatar == nullptr)
        return;
    // A rank below the first takes the first threshold.
    const int32_t rank = ParseLeadingInt(args[2]);
    // Negative ranks are raised to 0 before the unsigned cast, which would otherwise turn -1 into
    // 4294967295.
    const uint32_t wanted = rank < 0 ? 0u : static_cast<uint32_t>(rank);
    if (command)
        avatar->SetCommandExperience(GetCommandRankThreshold(wanted));
    else
        avatar->SetBattleExperience(GetBattleRankThreshold(wanted));
}

// Works on any object, not just avatars.
void ClientObjectCommands::SetHealth(const std::vector<std::string>& args)
{
    GameObject* object = nullptr;
    GuidArgument guid = ParseGuid(args[1]);
    if (IcStartsWithT(args[1]))
        object = ClientObjectCommandSession::Get().GetInspectedObject();
    // Also reached after "T" when nothing is inspected: the same text is then tried as a guid.
    if (object == nullptr)
        object = Find(guid.guid);
    if (object == nullptr) {
        Report("ic_sethealth: Invalid guid %d.\n", guid.parsed);
        return;
    }
    object->SetHealth(static_cast<float>(ParseLeadingDouble(args[2])));
}

// Handles the held object and the face first because their checks and messages differ; the other
// values share one avatar lookup.
void ClientObjectCommands::SetAvatarValue(int32_t id, const std::vector<std::string>& args)
{
    if (id == kSetHeldObject) {
        GameObject* parent = Find(ParseGuid(args[1]).guid);
        GameObject* child = Find(ParseGuid(args[2]).guid);
        // Both kinds must fit before the cast and the call; any mismatch, a missing object
        // included, is ignored silently.
        if (IcIsAvatar(parent) && IcIsItem(child))
            static_cast<Avatar*>(parent)->SetHeldObject(child);
        return;
    }
    if (id == kSetFace) {
        if (auto* avatar = static_cast<Avatar*>(FindAvatar(args[1], "ic_setface", "\n"))) {
            int64_t face = 0;
            ReadLeadingInteger(args[2], face);
            avatar->SetFace(static_cast<uint32_t>(face));
        }
        return;
    }
    // Taking the prefix from the table makes each message carry the word of the command that was
    // run.
    auto* avatar = static_cast<Avatar*>(FindAvatar(args[1], kIcCommands[id].token, ".\n"));
    if (avatar == nullptr)
        return;
    switch (id) {
    case kSetArmor:
        avatar->SetArmor(static_cast<float>(ParseLeadingDouble(args[2])));
        return;
    case kSetStamina:
        avatar->SetStamina(static_cast<float>(ParseLeadingDouble(args[2])));
        return;
    case kSetName: {
        // Widened byte by byte.
        std::u16string name;
        // The step through unsigned char keeps bytes above 127 from being sign-extended: 0xE9
        // becomes 0x00E9, not 0xFFE9.
        for (const char c : args[2])
            name.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
        avatar->SetName(name);
        return;
    }
    default:
        return;
    }
}

// Reads a token that starts with a digit as a slot number and looks up anything else as a slot
// name on the parent. `slot` is written only on success, so the caller's value survives a failure.
bool ClientObjectCommands::ResolveSlot(const GameObject& parent, const std::string& token, uint32_t& slot)
{
    int64_t number = 0;
    if (IcStartsWithDigit(token))
        ReadLeadingInteger(token, number);
    else
        number = parent.GetSlotIndexByName(InternedName(token.c_str()));
    // Slot numbers are 16 bits; a name the parent does not know gives no slot.
    if (number < 0 || number > 0xFFFF)
        return false;
    slot = static_cast<uint32_t>(number);
    return true;
}

// Returns whether the parent took the child. When it refuses, the child is not put back where it
// was.
bool ClientObjectCommands::Attach(GameObject& parent, GameObject& child, uint32_t slot)
{
    // A child held by two containers at once would be freed twice: it leaves its old place first.
    if (child.mParent != nullptr)
        child.RemoveFromParent();
    return parent.AddChild(&child, slot);
}
