// The placed object's client object: the animation system of its first mesh sequence and its animations.
#include "vlclient/vehicles/ClientMapObject.h"

#include "game_objects/definitions/ClientGameObjectProperties.h"
#include "game_objects/model/GameObject.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"

namespace {

// Gives a placed object an optional animation system: Initialize creates it on the first mesh
// sequence, PlayAnimation triggers animations through it and the destructor releases it. A null
// m_animationSystem means there is none, and PlayAnimation then answers false. SetMeshStateOpen
// works apart from this, on the object's mesh state.
constexpr float kAnimationSpeed = 1.0f;

// An empty name and the text "null" both mean that no bone is named.
bool NamesAnimationBone(InternedName bone)
{
    return bone.Text()[0] != '\0' && !(bone == InternedName("null"));
}

} // namespace

ClientMapObject::ClientMapObject(GameObject* generic, ClientGameObjectProperties* record)
    : ClientGameObject(generic, record)
{
}

ClientMapObject::~ClientMapObject()
{
    if (m_animationSystem != nullptr)
        ClientObjectHost::Get().GetEngine().ReleaseAnimationSystem(m_animationSystem);
    m_animationSystem = nullptr;
}

bool ClientMapObject::Initialize()
{
    const bool initialized = ClientGameObject::Initialize();
    ClientGameObjectProperties* record = GetProperties();
    GameObject* generic = GetGameObject();
    EngineHandle* sequence = GetMeshSequence(0);
    // The null test on m_animationSystem keeps a second call from creating another system over the
    // first, which the destructor could then no longer release.
    if (record != nullptr && generic != nullptr && sequence != nullptr && m_animationSystem == nullptr &&
        NamesAnimationBone(record->animattachbonename)) {
        m_animationSystem = ClientObjectHost::Get().GetEngine().CreateAnimationSystem(
            sequence, InternedName(generic->GetClassName()));
    }
    return initialized;
}

void ClientMapObject::NotifyObjectChanged(const GameObjectEvent& event)
{
    ClientGameObject::NotifyObjectChanged(event);
}

void ClientMapObject::SetMeshStateOpen(bool open)
{
    EngineHandle* state = GetEngineMeshState();
    if (state == nullptr)
        return;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    if (open)
        engine.OpenMeshState(state);
    else
        engine.CloseMeshState(state);
}

bool ClientMapObject::PlayAnimation(uint32_t index, float /*startTime*/)
{
    if (m_animationSystem == nullptr)
        return false;
    return ClientObjectHost::Get().GetEngine().TriggerAnimation(
        m_animationSystem, static_cast<int32_t>(index), kAnimationSpeed, nullptr);
}
