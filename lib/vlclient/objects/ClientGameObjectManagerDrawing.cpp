// The client object manager's visible list, with the flags that mirror membership on the client and the
// generic object, the engine's visibility changes, and the drawing passes over the list.
#include "vlclient/objects/ClientGameObjectManager.h"

#include "game_engine/spatial/SpherePackContext.h"
#include "game_objects/model/GameObject.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"
#include "vlclient/objects/RenderContext.h"

namespace {

// The generic object's visible flag follows the client object's place on the visible list.
void MarkVisible(ClientGameObject& object, bool visible)
{
    if (GameObject* generic = object.GetGameObject())
        generic->SetClientActive(visible);
}

} // namespace

void ClientGameObjectManager::AddToVisibleList(ClientGameObject& object)
{
    // The generic object is marked only when the list reports that the object joined. One refused
    // for lack of a node stays unmarked until RemoveFromVisibleList passes a freed node on to it.
    if (m_visibleList.Add(object))
        MarkVisible(object, true);
}

void ClientGameObjectManager::RemoveFromVisibleList(ClientGameObject& object)
{
    // Has to be read before Remove, which takes the node away; afterwards a listed object could
    // not be told from an unlisted one.
    const bool listed = object.GetVisibleListNode() != nullptr;
    // Remove returns the waiting object that inherits the freed node, if there is one. With every
    // node taken and B waiting, removing A clears A's flags and then marks B visible below.
    ClientGameObject* next = m_visibleList.Remove(object);
    if (!listed)
        return;
    object.SetClientFlags(ClientGameObject::kFlagDrawn, false);
    MarkVisible(object, false);
    if (next != nullptr)
        MarkVisible(*next, true);
}

void ClientGameObjectManager::ApplyVisibilityChange(ClientGameObject& object, int32_t state)
{
    constexpr int32_t kNoLongerVisible = 3;
    // An always-drawn object reported with state 3 is not merely kept: it takes the other branch
    // and is added, so it joins the list even if it was not on it.
    if (state == kNoLongerVisible && (object.GetClientFlags() & ClientGameObject::kFlagAlwaysDraw) == 0)
        RemoveFromVisibleList(object);
    else
        AddToVisibleList(object);
}

void ClientGameObjectManager::RenderObjects(const Vector3d& eye, float seconds, ClientGameObject* viewer,
                                            bool applyOffset)
{
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    int32_t count = 0;
    const SpherePackContext* changes = engine.GetVisibilityChange(count);
    // The changes are applied before drawing, so an object that has just come into view is drawn
    // in this same view and one that has left it is not.
    for (int32_t i = 0; changes != nullptr && i < count; ++i) {
        // The cast relies on the user data of a reported sphere pack being its ClientGameObject
        // pointer; packs without user data are skipped.
        if (changes[i].userData != nullptr)
            ApplyVisibilityChange(*static_cast<ClientGameObject*>(changes[i].userData),
                                  changes[i].visibilityKind);
    }
    RenderContext context;
    context.seconds = seconds;
    context.eye = eye;
    context.viewer = viewer;
    context.applyOffset = applyOffset;
    context.darkLightVision =
        viewer != nullptr && (viewer->GetClientFlags() & ClientGameObject::kFlagDarkLight) != 0;
    DrawVisibleObjects(context, engine.GetDebugFlags(), &engine);
}

void ClientGameObjectManager::DrawVisibleObjects(const RenderContext& context, uint32_t engineDebugFlags,
                                                 ClientObjectEngine* engine)
{
    constexpr uint32_t kDebugPhysics = 0x8;
    constexpr uint32_t kDebugSkeletons = 0x40000;
    constexpr uint32_t kDestroyedAndHidden = GameObject::kFlagDestroyed | GameObject::kFlagVaporized;
    // A pass walks as many nodes as were listed when it began; drawing does not change the list.
    auto pass = [this](uint32_t drawnFlags, auto&& draw) {
        size_t count = m_visibleList.Count();
        for (auto* node = m_visibleList.First(); node != nullptr && count > 0; node = node->next, --count) {
            ClientGameObject& object = *node->object;
            GameObject* generic = object.GetGameObject();
            // Both bits must be set to skip the object. Flags 0x1 masked with 0x3 give 0x1, so a
            // destroyed object that is not hidden is still drawn as a wreck.
            if (generic != nullptr && (generic->mFlags & kDestroyedAndHidden) == kDestroyedAndHidden)
                continue;
            // One matching flag is enough. Skipped objects still use up the count, which limits
            // nodes walked and not objects drawn.
            if ((object.GetClientFlags() & drawnFlags) != 0)
                draw(object);
        }
    };
    pass(ClientGameObject::kFlagAlwaysDraw | ClientGameObject::kFlagDraw | ClientGameObject::kFlagPlayer,
         [&context](ClientGameObject& object) { object.Render(context); });
    if (engine != nullptr)
        engine->FlushMeshRender();
    // Either bit alone lets the debug pass run: 0x40000 masked with 0x40008 is nonzero, while 0x10
    // gives 0 and ends here.
    if ((engineDebugFlags & (kDebugPhysics | kDebugSkeletons)) == 0)
        return;
    // The player flag is left out of this mask, so an object drawn above only because it is the
    // player's gets no debug shapes.
    pass(ClientGameObject::kFlagDraw | ClientGameObject::kFlagAlwaysDraw,
         [&context](ClientGameObject& object) { object.RenderDebug(context); });
    if (engine != nullptr)
        engine->FlushMeshRender();
}
