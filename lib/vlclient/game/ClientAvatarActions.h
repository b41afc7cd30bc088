// What the game controller's player actions ask of client avatars and other client objects that the client
// object classes do not offer yet: the avatar's use requests, its timed-action record, its footsteps and the
// client objects' own reactions to actions.
#pragma once

#include <cstdint>

class CargoMountZone;
class ClientGameObject;
class GameObject;

// The player's timed action as the client avatar records it: its target, whether the server runs it, its
// kind (1 hack, 2 repair) and its start and end on the main clock in milliseconds.
struct AvatarActionRecord {
    static constexpr int32_t kHack = 1;
    static constexpr int32_t kRepair = 2;

    GameObject* target = nullptr;
    bool active = false;
    int32_t kind = 0;
    uint32_t startMs = 0;
    uint32_t endMs = 0;

    // Forgets the target, the kind and the times; the active flag stays as it is.
    void Clear()
    {
        target = nullptr;
        kind = 0;
        startMs = endMs = 0;
    }
};

// The game controller reaches these operations through its parts; without them the actions that need one
// do nothing. Each takes the client object it concerns.
class ClientAvatarActions {
public:
    virtual ~ClientAvatarActions() = default;

    // The avatar's request to use the item (null: its bare hands) on the target; fired when a held tool
    // fired, not the use key.
    virtual void UseItem(ClientGameObject& avatar, ClientGameObject* target, GameObject* item,
                         bool fired) = 0;
    // The avatar's request to use or mount the object, with the avatar's own checks and texts.
    virtual void UseObject(ClientGameObject& avatar, ClientGameObject& target) = 0;
    // The avatar's footstep, heard farther when amplified.
    virtual void PlayFootstep(ClientGameObject& avatar, bool amplified, int32_t firstKind) = 0;
    // The avatar's timed-action record; null for what keeps none.
    virtual AvatarActionRecord* GetActionRecord(ClientGameObject& avatar) = 0;
    // The avatar starts hacking the target with its held tool.
    virtual void StartHack(ClientGameObject& avatar, ClientGameObject& target) = 0;
    // A capture terminal's client object hears that an action on it started or ended, with its state flags.
    virtual void OnActionStart(ClientGameObject& target, uint32_t flags) = 0;
    virtual void OnActionEnd(ClientGameObject& target, uint32_t flags) = 0;
    // The object's burst effect: the effect and 3D sound of its class.
    virtual void PlayBurstEffect(ClientGameObject& object) = 0;
    // A vehicle creation pad's activation.
    virtual void ActivatePad(ClientGameObject& pad) = 0;
    // Whether the carrier's cargo zone takes a vehicle of the cargo's class.
    virtual bool AcceptsCargo(ClientGameObject& carrier, const CargoMountZone& zone, GameObject& cargo) = 0;
};
