// The creature's client object.
#include "vlclient/vehicles/ClientShifter.h"

#include "game_objects/definitions/ClientCreatureProperties.h"
#include "game_objects/model/GameObject.h"
#include "platform/sys/Rand.h"
#include "utils/AsciiCase.h"
#include "vlclient/objects/ClientObjectEngine.h"
#include "vlclient/objects/ClientObjectHost.h"

#include <array>
#include <cstring>

namespace {

// The creature runs on one clock: Update adds to m_elapsed and calls Act once that reaches
// m_nextAction, and Act triggers an animation and sets the next deadline. Every animation goes out
// at this speed through Trigger, which needs the animation system made by Initialize.
constexpr float kShifterSpeed = 1.0f;
constexpr float kSmallestScale = 0.8f;
constexpr float kScaleSpread = 0.4f;
constexpr float kAvianRise = 4.0f;
constexpr float kShortestWait = 2.0f;
constexpr float kWaitSpread = 5.0f;

constexpr std::array<const char*, 14> kWanderings{
    "attack1", "attack2",     "death1",      "death2", "howl",  "idle", "pain1",
    "pain2",   "painmotion1", "painmotion2", "run",    "scent", "spit", "walk"};

bool IsYoungWarDog(const char* className)
{
    return AsciiEqualsNoCase(className, "wardoginfant") || AsciiEqualsNoCase(className, "wardogadolescent");
}

} // namespace

ClientShifter::ClientShifter(GameObject* generic, ClientCreatureProperties* record)
    : ClientGameObject(generic, record), m_definition(record)
{
}

ClientShifter::~ClientShifter()
{
    if (m_animationSystem != nullptr)
        ClientObjectHost::Get().GetEngine().ReleaseAnimationSystem(m_animationSystem);
    m_animationSystem = nullptr;
}

// The extra one in the divisor keeps the largest draw below 1 as long as a float holds both values
// exactly; 32767 over 32768, for example.
float ClientShifter::Random01()
{
    return static_cast<float>(platform::Rand()) / (static_cast<float>(platform::kRandMax) + 1.0f);
}

bool ClientShifter::Initialize()
{
    if (!ClientGameObject::Initialize())
        return false;
    GameObject* generic = GetGameObject();
    EngineHandle* sequence = GetMeshSequence(0);
    if (generic == nullptr || sequence == nullptr)
        return false;
    ClientObjectEngine& engine = ClientObjectHost::Get().GetEngine();
    // A repeated call keeps the system it already has, so the destructor has just one to release.
    if (m_animationSystem == nullptr)
        m_animationSystem = engine.CreateAnimationSystem(sequence, InternedName(generic->GetClassName()));
    if (m_animationSystem == nullptr)
        return false;
    m_elapsed = 0.0f;
    // The first action falls within the first second, at a random moment, so creatures made
    // together do not all act at once.
    m_nextAction = Random01();
    // Has to follow the creation above, since Trigger does nothing without an animation system.
    Trigger("idle");
    // Gives a uniform scale from 0.8 up to 1.2; a draw of 0.5 gives 1.0.
    const float scale = kSmallestScale + kScaleSpread * Random01();
    generic->SetScale({scale, scale, scale});
    return true;
}

void ClientShifter::Trigger(const char* animation)
{
    if (m_animationSystem != nullptr)
        ClientObjectHost::Get().GetEngine().TriggerAnimation(m_animationSystem, InternedName(animation),
                                                             kShifterSpeed, nullptr);
}

void ClientShifter::NotifyObjectChanged(const GameObjectEvent& event)
{
    ClientGameObject::NotifyObjectChanged(event);
    if (event.id == kEventObjectDestroyed && event.object != nullptr && event.object == GetGameObject()) {
        // Both spellings are requested, and neither result is looked at.
        Trigger("dead1");
        Trigger("dead01");
    }
}

void ClientShifter::Update(float seconds)
{
    if (m_animationSystem == nullptr)
        return;
    m_elapsed += seconds;
    // At most one action per update: after a long step the next deadline counts from the new
    // m_elapsed, so missed actions are not made up.
    if (m_elapsed >= m_nextAction)
        Act();
}

void ClientShifter::Act()
{
    GameObject* generic = GetGameObject();
    const char* className = generic != nullptr ? generic->GetClassName() : "";
    if (IsYoungWarDog(className)) {
        Trigger("walk");
        // An absolute deadline on the m_elapsed clock, not a wait added to it as in the wandering
        // case.
        m_nextAction = kLastingActivity;
        return;
    }
    // A null game object gives an empty class name, which fails this test, so generic is not null
    // inside the branch. The comparison heeds case, unlike the war dog's.
    if (std::strncmp(className, "avian", 5) == 0) {
        if (std::strcmp(className, "avianinfant") == 0)
            Trigger("fly");
        else
            Trigger(platform::Rand() % 2 == 0 ? "hover" : "flying");
        Vector3d position = generic->mPosition;
        // Lifts the creature by 4 to 8 units; a draw of 0.5 gives 6.
        position.z += kAvianRise * (1.0f + Random01());
        generic->SetPosition(position);
        m_nextAction = kLastingActivity;
        return;
    }
    Trigger(kWanderings[static_cast<size_t>(platform::Rand()) % kWanderings.size()]);
    // Waits 2 to 7 seconds: at 10 seconds elapsed, a draw of 0.5 sets the deadline to 14.5.
    m_nextAction = m_elapsed + kShortestWait + kWaitSpread * Random01();
}

void ClientShifter::ResetContacts()
{
    ClientGameObject::ResetContacts();
}

void ClientShifter::OnContact(const char*& /*modelName*/, const Vector3d& impulse,
                              const Vector3d& /*velocity*/, const Vector3d& normal, const Vector3d& point,
                              uint32_t /*material*/)
{
    // The flag separates the two kinds of contact: true here, false in OnContactB.
    // ProcessContactsAndLanding reads the group under true.
    ClientGameObject::OnContact(impulse, normal, point, true);
}

void ClientShifter::OnContactB(const Vector3d& force, const Vector3d& normal, const Vector3d& point)
{
    ClientGameObject::OnContact(force, normal, point, false);
}

bool ClientShifter::ProcessContactsAndLanding()
{
    // Without processed contacts the landing state stays untouched.
    if (!ProcessContacts())
        return false;
    const Vector3d direction = GetContactGroup(true).direction;
    GameObject* generic = GetGameObject();
    // Only a timed object pushed upwards counts as landed, and each such call restarts the timer.
    // The result returned comes from CheckLanding alone, whether or not this branch ran.
    if (generic != nullptr && (generic->mFlags & GameObject::kFlagTimed) != 0 && direction.z > 0.0f) {
        m_landed = true;
        m_landedTimer = 0.0f;
    }
    return CheckLanding(direction, kLandingSlope);
}
