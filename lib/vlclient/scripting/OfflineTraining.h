// The state of offline training: whether it is on, the player's progress kept in "training.bin", the
// first-run message, the offline missions read from "new_training.ini" by the "$offline_" commands, and the
// empire and mission chosen on the offline pages.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "utils/CommandHandler.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <memory>
#include <vector>

// One offline mission: its map, its script and its starts (a general one, and per empire for the map "home").
struct OfflineMission {
    // Where a start the list does not set puts the player.
    static constexpr Vector3d kDefaultStart{4000.0f, 4000.0f, 400.0f};

    InternedName mapName{"null"};
    InternedName scriptName{"null"};
    Vector3d startPosition = kDefaultStart;
    int32_t startHeading = 0;
    Vector3d startPositionVS = kDefaultStart;
    Vector3d startPositionNC = kDefaultStart;
    Vector3d startPositionTR = kDefaultStart;
    int32_t startHeadingVS = 0;
    int32_t startHeadingNC = 0;
    int32_t startHeadingTR = 0;
};

// One instance, made by whoever asks first and kept to the end of the program; its destruction saves.
class OfflineTraining final : public CommandHandler {
public:
    static constexpr const char* kProgressFile = "training.bin";
    static constexpr const char* kMissionList = "new_training.ini";

    // The instance, made (reading "training.bin") when there is none.
    static OfflineTraining* Create();
    // The instance, or null.
    static OfflineTraining* Get() { return s_instance; }
    // Deletes the instance (which saves); nothing when there is none.
    static void Destroy();

    ~OfflineTraining() override;

    // Runs "batch new_training.ini" with the console taking only the "$offline_" commands, then restores what
    // the console took before.
    void RunTrainingList();
    // Writes "training.bin" (level, then the first-run flag) once an empire has been chosen; false when
    // nothing was written.
    bool Save() const;

    void CommandCallback(int id, const std::vector<std::string>& args) override;

    // Read and written directly by the offline pages, the game controller and the mission engine.
    bool enabled = false;
    int32_t levelReached = 1;
    bool firstTime = true;
    std::vector<OfflineMission> missions;
    int32_t empire = -1;
    int32_t selectedMission = 0;
    bool running = false;

    // The mission between "$offline_begin" and "$offline_end", or null.
    const OfflineMission* GetPendingMission() const { return m_pending.get(); }

private:
    OfflineTraining();
    void ReadProgress();

    static OfflineTraining* s_instance;
    std::unique_ptr<OfflineMission> m_pending;
};
