// Raw object messages from the network through the interpreter's dispatch into an object manager: each input
// is a run of messages (ObjectCreateWorld's framing) received in order, whatever their types; the manager is
// emptied after each input. The inventory rows of every avatar and the grid rows of every locker follow the
// messages as the HUD's builders do: each is watched from the message after the one that made it.
#include "../tests/game_objects/support/ObjectCreateWorld.h"
#include "game_objects/model/GameObjectTypes.h"
#include "ui/core/UIDataSource.h"
#include "utils/BitStream.h"
#include "utils/LogSink.h"
#include "vlclient/terminals/ContainerDataSource.h"
#include "vlclient/terminals/InventoryDataSource.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

// Messages per input: each create may make thousands of objects.
constexpr size_t kMaxMessages = 32;
// Row builders per input of each kind: every change rebuilds an avatar's rows.
constexpr size_t kMaxBuilders = 4;

// A data source held for the builder that fills it.
struct HeldSource {
    HeldSource() { source->UIBaseObject::Attach(nullptr); }
    ~HeldSource() { source->UIBaseObject::Detach(nullptr); }
    HeldSource(const HeldSource&) = delete;
    HeldSource& operator=(const HeldSource&) = delete;
    UIDataSource* source = new UIDataSource;
};

struct AvatarRows {
    HeldSource inventory, shortcuts, favorites;
    InventoryDataSource rows{inventory.source, shortcuts.source, favorites.source};
};

struct LockerRows {
    HeldSource grid;
    ContainerDataSource rows{grid.source};
};

// Starts builders on the avatars and lockers that have none yet, while there is room for them.
void FollowNewObjects(GameObjectManager& manager, std::vector<std::unique_ptr<AvatarRows>>& avatars,
                      std::vector<std::unique_ptr<LockerRows>>& lockers)
{
    for (GameObject* avatar : manager.GetObjectListOfType(kGameObjectTypeAvatar)) {
        if (avatars.size() >= kMaxBuilders)
            break;
        if (std::none_of(avatars.begin(), avatars.end(),
                         [avatar](const auto& built) { return built->rows.GetAvatar() == avatar; })) {
            avatars.push_back(std::make_unique<AvatarRows>());
            avatars.back()->rows.SetAvatar(avatar);
        }
    }
    for (GameObject* locker : manager.GetObjectListOfType(kGameObjectTypeLockerContainer)) {
        if (lockers.size() >= kMaxBuilders)
            break;
        if (std::none_of(lockers.begin(), lockers.end(),
                         [locker](const auto& built) { return built->rows.GetContainer() == locker; })) {
            lockers.push_back(std::make_unique<LockerRows>());
            lockers.back()->rows.Attach(locker, locker->GetInventoryGrid());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static DiscardingLogSink sink;
    SetLogSink(&sink);
    static testkit::ObjectCreateWorld* world = new testkit::ObjectCreateWorld; // kept for the whole run
    std::vector<std::unique_ptr<AvatarRows>> avatars;
    std::vector<std::unique_ptr<LockerRows>> lockers;
    for (const testkit::MessageFrame& frame : testkit::SplitMessages(data, size, kMaxMessages)) {
        try {
            world->Interpreter().Receive(frame.bytes, frame.size);
        } catch (const BitStream::EBufferUnderflow&) {
        }
        FollowNewObjects(world->Manager(), avatars, lockers);
    }
    // The builders let go of their objects before the objects go.
    avatars.clear();
    lockers.clear();
    world->Manager().Reset();
    return 0;
}
