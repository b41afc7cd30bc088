// The game-master and test commands that the chat window checks itself: vehicles created by class or by
// their shown name, health set on the player or the target, the empire incentives, and resource levels set
// in the offline world.
#include "vlclient/social/HUDChat.h"

#include "game_objects/model/BuildingResourceSilo.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"
#include "game_objects/model/Vehicle.h"
#include "utils/LeadingNumber.h"

#include <cstdio>
#include <string>

// Handles chat commands whose words are already split, with the arguments starting at words[1].
// Each handler clears text first, then either returns a kCmd code with the command's arguments
// left in text, returns what ErrorText gives for bad input, or returns 0 when nothing is left to
// pass on. Vehicle creation and health always end in a code or a message. The two resource
// commands depend on IsWorldConnected: connected, they hand their argument on; otherwise they
// change the local object themselves.
const char* const HUDChat::kVehicleClasses[kVehicleCount] = {"ams",
                                                             "ant",
                                                             "apc",
                                                             "dropship",
                                                             "lightgunship",
                                                             "lightning",
                                                             "rirarodo",
                                                             "mediumtransport",
                                                             "mosquito",
                                                             "prowler",
                                                             "quadassault",
                                                             "quadstealth",
                                                             "spitfire_turret",
                                                             "threemanheavybuggy",
                                                             "two_man_assault_buggy",
                                                             "twomanheavybuggy",
                                                             "twomanhoverbuggy",
                                                             "vanguard"};

namespace {

// The incentive line of each empire; the "@" keys in it are expanded when the line is shown.
constexpr const char* kIncentiveFormats[3] = {
    "@RoduveZidozero :\n - @ExperienceIncentiveModifier : %f\n - @MaxHitPointIncentiveModifier : %f",
    "@RerOdiradazuvad :\n - @ExperienceIncentiveModifier : %f\n - @MaxHitPointIncentiveModifier : %f",
    "@ZuvaDoziduzizud :\n - @ExperienceIncentiveModifier : %f\n - @MaxHitPointIncentiveModifier : %f"};

// Folds only A to Z, by adding 32 ('Q', 81, becomes 'q', 113). Accented and other letters stay as
// they are, so in a comparison they must match exactly.
UIString GmLowerAscii(UIString text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
    return text;
}

// The cast through unsigned char keeps a byte above 127 from being sign-extended where char is
// signed: 0xE9 becomes 0x00E9, not 0xFFE9.
UIString GmWiden(const char* text)
{
    UIString wide;
    for (; *text != '\0'; ++text)
        wide.push_back(static_cast<unsigned char>(*text));
    return wide;
}

// Keeps the low byte of each character and drops the high one. That is enough for the digits, sign
// and point of a typed number, its use here, but it is no general text conversion.
std::string GmNarrow(const UIString& text)
{
    std::string narrow;
    for (char16_t c : text)
        narrow.push_back(static_cast<char>(c & 0xFF));
    return narrow;
}

} // namespace

// Tries each class in table order, first by its class name and then by its localized name, both
// without regard to ASCII case. The first match ends the search. An unknown name prints a message
// and returns 0, so no command results.
int32_t HUDChat::DoCreateVehicle(const std::vector<UIString>& words, UIString& text)
{
    text.clear();
    if (words.size() < 2)
        return ErrorText(text, "@ChatErrInvalidCreate");
    const UIString wanted = GmLowerAscii(words[1]);
    for (const char* className : kVehicleClasses) {
        const UIString name = GmWiden(className);
        if (name == wanted) {
            // A typed class name goes on as it was entered, with its own casing and every word
            // after it.
            JoinWords(text, words, 1);
            return kCmdCreateVehicle;
        }
        // The class name with "@" in front is the key of its shown name. On a match the class name
        // replaces what was typed, so the command carries the same kind of name either way. Only
        // words[2] is carried along here: a shown name followed by "3 4" for the class ant gives
        // "ant 3".
        if (GmLowerAscii(Localize("@" + std::string(className))) == wanted) {
            text = name;
            if (words.size() > 2)
                text += u' ' + words[2];
            return kCmdCreateVehicle;
        }
    }
    PrintText(u"That is not a valid vehicle and will not be created!");
    return 0;
}

// Accepts two forms. One argument is the player's own health: "50" is handed on as "50". With "t"
// or "T" first, the next word is meant for the target: "t 50" with a target of GUID 1234 gives
// "1234 50". The number is not checked here, and words after it are ignored in the target form.
int32_t HUDChat::DoSetHealth(const std::vector<UIString>& words, UIString& text)
{
    text.clear();
    if (words.size() < 2)
        return ErrorText(text, "@ChatErrSetHealthParams");
    const bool onTarget = words[1] == u"t" || words[1] == u"T";
    // A lone "t" has no value to go with it, so it must be caught before the word is passed on as
    // a health value.
    if (words.size() == 2) {
        if (onTarget)
            return ErrorText(text, "@ChatErrInvalidSetHealthTarget");
        JoinWords(text, words, 1);
        return kCmdSetHealth;
    }
    if (!onTarget)
        return ErrorText(text, "@ChatErrSetHealthParams");
    GameObject* target = GetTargetObject();
    // The null test comes first, so that IsKindOf is not called without a target. Only avatars,
    // vehicles and shifters pass.
    if (target == nullptr ||
        !(target->IsKindOf(kGameObjectTypeAvatar) || target->IsKindOf(kGameObjectTypeVehicle) ||
          target->IsKindOf(kGameObjectTypeShifter)))
        return ErrorText(text, "@ChatErrInvalidSetHealthTarget");
    // The GUID is written as decimal digits, which are plain ASCII, so its characters can be
    // copied straight into the wide string.
    const std::string guid = std::to_string(target->GetGuid());
    text.assign(guid.begin(), guid.end());
    text += u' ' + words[2];
    return kCmdSetTargetHealth;
}

// With arguments it only passes them on; without them it prints one line for each of the three
// empires and returns 0.
int32_t HUDChat::DoEmpireIncentives(const std::vector<UIString>& words, UIString& text)
{
    text.clear();
    if (words.size() >= 2) {
        JoinWords(text, words, 1);
        return kCmdEmpireIncentives;
    }
    for (int32_t empire = 0; empire < 3; ++empire) {
        // Both values start at zero inside the loop, so one empire's numbers cannot carry over to
        // the next.
        float experience = 0.0f;
        float hitPoints = 0.0f;
        GetIncentives(empire, experience, hitPoints);
        // snprintf gets the full array size, so a longer line is cut at kIncentiveLineLimit
        // characters and still ends in a null.
        char line[kIncentiveLineLimit + 1] = {};
        std::snprintf(line, sizeof line, kIncentiveFormats[empire], static_cast<double>(experience),
                      static_cast<double>(hitPoints));
        // The line is no key: the string table answers it in parentheses.
        PrintLocalized(line);
    }
    return 0;
}

// Needs exactly one argument. Offline it sets the level of the resource silo nearest to the
// player, and returns 0 whether or not a silo was found.
int32_t HUDChat::DoSetBaseResources(const std::vector<UIString>& words, UIString& text)
{
    text.clear();
    if (words.size() != 2)
        return ErrorText(text, "@ChatErrSetBaseResourcesParams");
    if (IsWorldConnected()) {
        JoinWords(text, words, 1);
        return kCmdSetBaseResources;
    }
    // Reached only when no world is connected; the level is passed on as parsed, with no range
    // check here.
    const auto level = static_cast<float>(ParseLeadingDouble(GmNarrow(words[1])));
    GameObject* player = GetPlayerObject();
    std::vector<GameObject*> silos;
    GetObjectsOfType(kGameObjectTypeResourceSilo, silos);
    float distanceSquared = 0.0f;
    GameObject* nearest = player != nullptr ? player->FindNearestA(silos, distanceSquared) : nullptr;
    // A dynamic_cast of null gives null, so a missing player, an empty silo list and an object of
    // another class all end here without a change.
    if (auto* silo = dynamic_cast<BuildingResourceSilo*>(nearest))
        silo->SetResourceLevel(level);
    return 0;
}

// Works like DoSetBaseResources, but offline the level goes to the vehicle that is the player's
// parent object.
int32_t HUDChat::DoSetVehicleResources(const std::vector<UIString>& words, UIString& text)
{
    text.clear();
    if (words.size() != 2)
        return ErrorText(text, "@ChatErrSetVehicleResourcesParams");
    if (IsWorldConnected()) {
        JoinWords(text, words, 1);
        return kCmdSetVehicleResources;
    }
    const auto level = static_cast<float>(ParseLeadingDouble(GmNarrow(words[1])));
    GameObject* player = GetPlayerObject();
    // Only a vehicle that carries resources takes a level.
    auto* vehicle = player != nullptr ? dynamic_cast<Vehicle*>(player->mParent) : nullptr;
    // A player without a parent, or whose parent is no vehicle, leaves the pointer null, and the
    // command then does nothing.
    if (vehicle != nullptr && vehicle->GetMaxResourceLevel() > 0.0f)
        vehicle->SetResourceLevel(level);
    return 0;
}
