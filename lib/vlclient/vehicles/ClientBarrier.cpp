// The barrier's client object and its fixed physics model.
#include "vlclient/vehicles/ClientBarrier.h"

#include "game_objects/model/GameObject.h"
#include "physics/PhysicsFactory.h"
#include "utils/AsciiCase.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"

#include <array>
#include <string_view>
#include <utility>

namespace {

// The engine's debug flag of the physics display.
constexpr uint32_t kDebugPhysics = 0x8;

// Names are interned ignoring ASCII case (the text is the first spelling seen), so the parts are too.
bool Contains(InternedName name, std::string_view part)
{
    const std::string_view text(name.Text());
    // Adding on the left avoids an unsigned subtraction that would wrap for a part longer than the
    // text; such a part just finds nothing.
    for (size_t at = 0; at + part.size() <= text.size(); ++at) {
        if (AsciiEqualsNoCase(text.substr(at, part.size()), part))
            return true;
    }
    return false;
}

PhysicsFactory* Factory()
{
    // Can be null, so each caller checks it before use.
    return ClientObjectHost::Get().GetPhysicsFactory();
}

} // namespace

ClientBarrier::~ClientBarrier()
{
    // The qualified name fixes which version runs, as virtual calls in a destructor do not reach a
    // derived class anyway.
    ClientBarrier::ReleasePhysics();
}

void ClientBarrier::ReleasePhysics()
{
    // Makes repeated calls harmless, which the setup methods and the destructor rely on.
    if (m_physicsBarrier == nullptr)
        return;
    if (PhysicsFactory* factory = Factory())
        factory->ReleaseFixedPhysics(m_physicsBarrier, true);
    m_physicsBarrier = nullptr;
}

void ClientBarrier::SetUpBarrier(InternedName name)
{
    static constexpr std::array<std::pair<std::string_view, int32_t>, 5> kKinds{{
        {"vehicle", kKindVehicle},
        {"animated", kKindAnimated},
        {"virtual_training", kKindVirtualTraining},
        {"orbital_building", kKindOrbitalBuilding},
        {"pad_landing", kKindPadLanding},
    }};
    m_barrierName = name;
    // The first matching part in table order wins: a name with both "vehicle" and "animated"
    // becomes kKindVehicle. With no match the kind keeps its previous value.
    for (const auto& [part, kind] : kKinds) {
        if (Contains(name, part)) {
            m_barrierKind = kind;
            break;
        }
    }
    // The old model goes before a new one is made, so the barrier holds at most one; without an
    // object or factory it ends up with none.
    ReleasePhysics();
    GameObject* generic = GetGameObject();
    PhysicsFactory* factory = Factory();
    if (generic == nullptr || factory == nullptr)
        return;
    m_physicsBarrier =
        factory->CreateFixedPhysics(name.Text(), generic->mPosition, generic->mOrientation, m_barrierKind);
}

void ClientBarrier::SetUpGateBarrier(InternedName name, float radius)
{
    m_barrierName = name;
    // Other names are stored, but the kind and any existing model stay as they were.
    if (!Contains(name, "warpgate"))
        return;
    m_barrierKind = kKindWarpgate;
    ReleasePhysics();
    GameObject* generic = GetGameObject();
    PhysicsFactory* factory = Factory();
    if (generic == nullptr || factory == nullptr)
        return;
    // This overload takes a radius where the other takes an orientation.
    m_physicsBarrier = factory->CreateFixedPhysics(name.Text(), generic->mPosition, radius, m_barrierKind);
}

void ClientBarrier::MoveBarrier(const Vector3d& position, const EulerAngles16& angles)
{
    if (m_physicsBarrier == nullptr)
        return;
    // Moves the physics model alone; the generic object's position and orientation are not changed
    // here.
    if (PhysicsFactory* factory = Factory())
        factory->MoveFixedPhysics(m_physicsBarrier, position, angles, "null", true);
}

// Draws nothing in the normal pass; the model shows only through RenderDebug.
void ClientBarrier::Render(const RenderContext& /*context*/)
{
}

void ClientBarrier::RenderDebug(const RenderContext& /*context*/)
{
    if ((ClientObjectHost::Get().GetEngine().GetDebugFlags() & kDebugPhysics) == 0 ||
        m_physicsBarrier == nullptr)
        return;
    if (PhysicsFactory* factory = Factory())
        factory->DrawStaticModel(m_physicsBarrier);
}
