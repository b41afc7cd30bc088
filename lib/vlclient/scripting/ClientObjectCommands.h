// The "ic_" console commands: client-only objects created, removed, attached and changed by guid, with no
// server involved, for the offline modes, the mission scripts and the console.
#pragma once

#include "utils/CommandHandler.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class ClientGameObjectManager;
class GameObject;

// Made by the client object manager, which it acts on and which it must not outlive. Every command runs only
// while the game session is offline; otherwise it reports its usage. Usage and error texts go to the debug
// trace, or to the report sink when one is set.
class ClientObjectCommands final : public CommandHandler {
public:
    enum Command : int32_t {
        kCreate = 0,
        kCreateAttach = 1,
        kDelete = 2,
        kAttach = 3,
        kAttachHolster = 4,
        kDetach = 5,
        kPickup = 6,
        kRestore = 7,
        kReload = 8,
        kRelease = 9,
        kSetSkin = 10,
        kSetOrient = 11,
        kSetGender = 12,
        kSetFace = 13,
        kSetArmorType = 14,
        kSetEmpire = 15,
        kSetBattleRank = 16,
        kSetCommandRank = 17,
        kSetHealth = 18,
        kSetArmor = 19,
        kSetStamina = 20,
        kSetName = 21,
        kSetHeldObject = 22,
    };
    static constexpr int32_t kCommandCount = 23;
    // Degrees to angle units of 1/16384 turn.
    static constexpr double kAngleUnitsPerDegree = 45.511112;
    // The height an object placed on the ground takes where the ground query hits nothing.
    static constexpr float kNoGroundHeight = 200.0f;

    // Registers the 23 tokens; the destructor removes them.
    explicit ClientObjectCommands(ClientGameObjectManager& manager);

    void CommandCallback(int id, const std::vector<std::string>& args) override;

    // The receiver of the usage and error texts in place of the debug trace (empty: the debug trace).
    using ReportSink = std::function<void(const std::string& text)>;
    void SetReportSink(ReportSink sink) { m_reportSink = std::move(sink); }

    // A guid argument: the number as parsed, and the guid it names (taken to 16 bits, so -1 is 65535).
    struct GuidArgument {
        int32_t parsed;
        uint16_t guid;
    };
    static GuidArgument ParseGuid(std::string_view text);

private:
    void Report(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void ReportUsage(int32_t id, const std::string& word);
    GameObject* Find(uint16_t guid) const;
    // The avatar of the guid for the setters 12 to 22; null, with "Invalid guid" or "not an avatar"
    // reported under the prefix and the line end.
    GameObject* FindAvatar(const std::string& guidText, const char* prefix, const char* end);
    // The slot a slot token names on the parent (a number, else a slot name); false for a slot the parent
    // cannot have.
    static bool ResolveSlot(const GameObject& parent, const std::string& token, uint32_t& slot);
    // Puts the child into the parent's slot, taking it out of any parent it had first.
    static bool Attach(GameObject& parent, GameObject& child, uint32_t slot);

    void Create(const std::vector<std::string>& args);
    void CreateAttach(const std::vector<std::string>& args);
    void Delete(const std::vector<std::string>& args);
    void TriggerEvent(const std::vector<std::string>& args, int32_t type);
    void SetOrient(const std::vector<std::string>& args);
    void SetGender(const std::vector<std::string>& args);
    void SetArmorType(const std::vector<std::string>& args);
    void SetEmpire(const std::vector<std::string>& args);
    void SetRank(const std::vector<std::string>& args, bool command);
    void SetHealth(const std::vector<std::string>& args);
    void SetAvatarValue(int32_t id, const std::vector<std::string>& args);

    ClientGameObjectManager& m_manager;
    ReportSink m_reportSink;
};
