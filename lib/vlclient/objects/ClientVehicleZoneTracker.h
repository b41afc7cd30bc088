// The zones of objects inside vehicles: an object that stands inside a tracked vehicle takes the vehicle's
// guid as its zone, so that the inside of a vehicle and the world outside it fade out of each other's view.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_objects/model/GameObjectObserver.h"
#include "vlclient/objects/VehicleZoneTracker.h"

#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

class ClientGameObject;
class GameObject;
class GameObjectManager;

class ClientVehicleZoneTracker : public VehicleZoneTracker, public GameObjectObserver {
public:
    // What the tracker asks of the game: whether a session is in play, the object the local player controls,
    // the local player's avatar, the player's zone, and the ground code under a point.
    class World {
    public:
        virtual ~World() = default;
        virtual bool IsInGame() = 0;
        virtual ClientGameObject* GetControlledObject() = 0;
        virtual GameObject* GetPlayerAvatar() = 0;
        virtual void SetPlayerZone(int32_t zone) = 0;
        virtual int32_t GetPlayerZone() = 0;
        virtual int32_t GetGroundCode(const Vector3d& position) = 0;
    };

    // Bits of the flag word.
    static constexpr uint8_t kRemovalsPending = 0x1;
    static constexpr uint8_t kHasManager = 0x2;
    static constexpr uint8_t kRebuild = 0x4;
    static constexpr uint8_t kReapplyOpacity = 0x8;
    // The evaluation's period, and the shorter one while the controlled object has client flag 0x100.
    static constexpr float kPeriod = 0.5f;
    static constexpr float kFastPeriod = 0.2f;
    // The farthest an object can be from a vehicle's centre and be inside it, and its square; within it, a
    // vehicle's hold reaches as far as the radius of its class.
    static constexpr float kReach = 12.0f;
    static constexpr float kReachSquared = kReach * kReach;

    // With a manager it hears every object's state arrival (7) and deletion (22), and the player object's
    // change (0).
    ClientVehicleZoneTracker(GameObjectManager* manager, std::unique_ptr<World> world);
    ~ClientVehicleZoneTracker() override;

    // At most every half second (a fifth while the controlled object has client flag 0x100), or at once when
    // an event asked for a rebuild: every object not placed in the world is put in its vehicle or taken out.
    void Update(float seconds) override;
    // A new session: everything forgotten, the player's zone 0, and a full rebuild at the next update.
    void Clear() override { Reset(); }
    void Reset();
    void NotifyObjectChanged(const GameObjectEvent& event) override;

    // The tracked vehicle the object stands inside (within its hull's sphere, on its ground, below its top)
    // or is carried in, or null: the candidates of the last rebuild where they stand now (they may have moved
    // since).
    GameObject* FindContainer(GameObject* object);
    bool IsRegistered(ClientGameObject* object) const { return m_registered.count(object) != 0; }
    uint8_t GetFlags() const { return m_flags; }
    size_t GetCandidateCount() const { return m_candidates.size(); }

private:
    struct PointerHash {
        size_t operator()(const void* pointer) const noexcept
        {
            return reinterpret_cast<uintptr_t>(pointer) / 16;
        }
    };
    using ObjectSet = std::unordered_set<ClientGameObject*, PointerHash>;

    bool IsExcluded(int32_t type) const { return m_excludedTypes.count(type) != 0; }
    void RebuildCandidates();
    void ClearCandidates();
    void Register(ClientGameObject* client, GameObject* vehicle);
    // The object's zone, and the controller's too when the object is the player's avatar or carries it.
    void SetZone(ClientGameObject* client, int32_t zone);
    void QueueRemoval(ClientGameObject* client);
    void FlushPendingRemovals();
    // The events the tracker hears of a registered object.
    std::vector<int32_t> WatchedEvents(GameObject* object) const;

    ObjectSet m_registered;
    ObjectSet m_pendingRemovals;
    // Columns of ground twice the reach wide and a little more (so that rounding never matters): the points
    // within reach of a point lie in its column and the three beside it towards its column's nearest corner.
    static constexpr float kColumnWidth = 2.0f * kReach + 2.0f;
    // The column of a coordinate; far off or not a number, column 0 (where a distance test still decides).
    static int32_t ColumnIndex(float coordinate);
    static int64_t ColumnKey(int32_t x, int32_t y);
    // Files the candidates by column, so that a search reads only the four columns a point's reach can touch.
    // The filing holds while the candidates stand still: within the evaluation that rebuilt them.
    void FileCandidates();
    // The candidates of a column: a range of m_columns, empty when none stand in it.
    std::pair<const std::pair<int64_t, uint32_t>*, const std::pair<int64_t, uint32_t>*>
    CandidatesIn(int64_t key) const;
    // The index of the nearest candidate within reach of the point, other than the object itself (the
    // candidates' count for none): by the filing, or by a look at every candidate where it stands now.
    size_t NearestFiled(const Vector3d& position, const GameObject* object) const;
    size_t NearestByScan(const Vector3d& position, const GameObject* object) const;
    // The vehicle the object stands inside; filedThisPass when the filing still holds.
    GameObject* ContainerOf(GameObject* object, bool filedThisPass);

    // The square of the distance from the vehicle's centre that its hold reaches.
    static float HoldReachSquared(const GameObject& vehicle);

    std::vector<GameObject*> m_candidates;
    // Where each candidate's hull is centred at the rebuild, which its filing holds to.
    std::vector<Vector3d> m_candidateCentres;
    std::vector<int32_t> m_candidateGroundCodes;
    // (column, candidate index), sorted; and an open-addressed table of the columns that hold any, each with
    // the first and the count of its entries (count 0: a free slot).
    std::vector<std::pair<int64_t, uint32_t>> m_columns;
    struct ColumnSlot {
        int64_t column = 0;
        uint32_t first = 0;
        uint32_t count = 0;
    };
    std::vector<ColumnSlot> m_columnSlots;
    // A bit for each column key's hash: a clear bit tells at once that no candidate stands in a column.
    std::vector<uint64_t> m_columnBits;
    std::unordered_set<int32_t> m_excludedTypes;
    GameObjectManager* m_manager;
    std::unique_ptr<World> m_world;
    uint8_t m_flags = kRebuild;
    float m_timer = 0.0f;
};
