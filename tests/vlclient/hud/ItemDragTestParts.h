// What the harnesses of item drags share (the drag-and-drop manager's and the item panes'): object services
// over the test's manager, the manager's program services over the harness, and the item messages the world
// client was handed, read back one line each.
#pragma once

#include "messages/InventoryMessages.h"
#include "messages/ItemUseMessages.h"
#include "testkit/vlclient/CapturingVlComm.h"
#include "vlclient/frontend/GameObjectServices.h"
#include "vlclient/hud/DragAndDropServices.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

namespace hudtest {

// The object services over the test's manager; its objects keep no key maps.
class ManagerServices final : public GameObjectManagerServices {
public:
    using GameObjectManagerServices::GameObjectManagerServices;
    std::span<const int32_t> GetActiveStack(ClientGameObject*) override { return {}; }
};

// The drag-and-drop manager's program services with the harness's world client (`comm`), player, object
// services and journal.
template <class Harness> class HarnessDragServices final : public DragAndDropServices {
public:
    explicit HarnessDragServices(Harness& test) : mTest(test) {}
    VlComm* GetVlComm() override { return &mTest.comm; }
    GameObject* GetControlledObject() override { return mTest.player; }
    GameObjectServices* GetObjectServices() override { return mTest.objectServices.get(); }
    void PlaySound(const char* name) override { mTest.journal.push_back(std::string("sound ") + name); }

private:
    Harness& mTest;
};

// What the world client was handed, one line a message read back with the message classes ("move", "drop",
// "use", "unuse", "loot", "destroy"; "type N" for any other), and then forgotten.
inline std::vector<std::string> TakeItemMessages(testkit::CapturingVlComm& comm)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < comm.sent.size(); ++i) {
        std::unique_ptr<GameMessage> message = comm.Received(i);
        if (auto* move = dynamic_cast<MoveItemMessage*>(message.get()))
            lines.push_back("move " + std::to_string(move->GetItemGuid()) + " from " +
                            std::to_string(move->GetMoverGuid()) + " to " +
                            std::to_string(move->GetToGuid()) + ":" + std::to_string(move->GetToSlotIndex()) +
                            " x" + std::to_string(move->GetQuantity()));
        else if (auto* dropped = dynamic_cast<DropItemMessage*>(message.get()))
            lines.push_back("drop " + std::to_string(dropped->GetItemGuid()));
        else if (auto* use = dynamic_cast<UseItemMessage*>(message.get()))
            lines.push_back("use " + std::to_string(use->GetUsedItemGuid()) + " by " +
                            std::to_string(use->GetUserGuid()) + " on " +
                            std::to_string(use->GetTargetGuid()));
        else if (auto* unuse = dynamic_cast<UnuseItemMessage*>(message.get()))
            lines.push_back("unuse " + std::to_string(unuse->GetItemGuid()) + " by " +
                            std::to_string(unuse->GetUserGuid()));
        else if (auto* loot = dynamic_cast<LootItemMessage*>(message.get()))
            lines.push_back("loot " + std::to_string(loot->GetItemGuid()) + " to " +
                            std::to_string(loot->GetToGuid()));
        else if (auto* destroy = dynamic_cast<RequestDestroyMessage*>(message.get()))
            lines.push_back("destroy " + std::to_string(destroy->GetObject()));
        else
            lines.push_back("type " +
                            std::to_string(comm.sent[i].bytes.empty() ? -1 : comm.sent[i].bytes[0]));
    }
    comm.sent.clear();
    return lines;
}

} // namespace hudtest
