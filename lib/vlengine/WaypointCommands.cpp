// Waypoints: building and releasing their engine objects, the console commands and the per-frame fade.
#include "vlengine/WaypointCommands.h"

#include "utils/DebugTrace.h"
#include "vlengine/WorldEngine.h"

#include <algorithm>
#include <cmath>

namespace {

// Keeps the waypoints by name and shows each with a far effect, a near marker and a number icon.
// Console commands and direct callers both end in AddWaypoint and RemoveWaypoint; Build makes the
// engine objects and Release gives them back. UpdateAll draws the icons and cross-fades far effect
// and marker by the camera's distance. A Waypoint holds plain handles that it does not free
// itself, so Release has to run before an entry leaves the map. Without an engine the waypoints
// are still kept, as data with nothing to show.
WaypointCommands* g_instance = nullptr;

// The number icon the next "wc_create" gets (0 "one" .. 4 "five"); it is never reset.
int32_t g_nextNumber = 0;

constexpr const char* kNumberWords[5] = {"one", "two", "three", "four", "five"};
// How far above the waypoint the icon is projected, and half its side on the screen, so it is 32
// across at whatever distance.
constexpr float kIconHeight = 400.0f;
constexpr float kIconHalfSize = 16.0f;

} // namespace

WaypointCommands* WaypointCommands::Instance()
{
    return g_instance;
}

WaypointCommands::WaypointCommands(WorldEngine* engine) : m_engine(engine)
{
    // The ids given here are the ones CommandCallback tells apart.
    AddToken(InternedName("wc_create"), kCreate);
    AddToken(InternedName("wc_remove"), kRemove);
    if (g_instance == nullptr)
        g_instance = this;
}

WaypointCommands::~WaypointCommands()
{
    // Release hands the objects back through m_engine, so the engine has to outlive this object.
    RemoveAll();
    if (g_instance == this)
        g_instance = nullptr;
}

void WaypointCommands::CommandCallback(int id, const std::vector<std::string>& args)
{
    if (id == kCreate)
        Create(args);
    else if (id == kRemove)
        Remove(args);
}

void WaypointCommands::Create(const std::vector<std::string>& args)
{
    // args[1] is the name, args[2] an optional empire and args[3] an optional kind. An unknown
    // empire word leaves "nc", and an unknown kind adds no flag.
    if (args.size() < 2)
        return;
    Vector3d position;
    // The waypoint goes where the camera is; Build may then move it down to the ground.
    if (m_engine != nullptr)
        m_engine->GetCameraPosition(position);
    int32_t flags = Waypoint::kEmpireNc;
    if (args.size() >= 3) {
        if (args[2] == "vs")
            flags = Waypoint::kEmpireVs;
        else if (args[2] == "tr")
            flags = Waypoint::kEmpireTr;
    }
    if (args.size() >= 4) {
        if (args[3] == "squad")
            flags |= Waypoint::kSquad;
        else if (args[3] == "inside")
            flags |= Waypoint::kInside;
        else if (args[3] == "help")
            flags |= Waypoint::kHelp;
    }
    // With g_nextNumber at 2 this sets 0x40 << 2 = 0x100, the icon "three". The counter moves on
    // even when the name turns out to be taken, and "one" follows "five".
    flags |= Waypoint::kNumberOne << g_nextNumber;
    g_nextNumber = g_nextNumber == 4 ? 0 : g_nextNumber + 1;
    const InternedName name(args[1].c_str());
    // The colour passed here has no effect, because kCreatorColour is not set and Build picks the
    // colour from the empire or the help flag.
    if (AddWaypoint(name, position, flags, 0xFFFFFFFFu))
        DebugMessage("CreatedWaypoint: %s", name.Text());
    else
        DebugMessage("Failed to create Waypoint: %s", name.Text());
}

void WaypointCommands::Remove(const std::vector<std::string>& args)
{
    if (args.size() != 2)
        return;
    const InternedName name(args[1].c_str());
    if (RemoveWaypoint(name))
        DebugMessage("RemovedWaypoint: %s", name.Text());
    else
        DebugMessage("Failed to remove Waypoint: %s", name.Text());
}

bool WaypointCommands::AddWaypoint(InternedName name, const Vector3d& position, int32_t flags,
                                   uint32_t colour)
{
    // "null" is the name Release tests for, so a waypoint made this way ends no decals.
    return AddWaypoint(name, position, flags, colour, InternedName("null"), Vector3d());
}

bool WaypointCommands::AddWaypoint(InternedName name, const Vector3d& position, int32_t flags,
                                   uint32_t colour, InternedName decalName, const Vector3d& decalPosition)
{
    // Tested before Build, so that a refused name creates no engine objects that would then need
    // releasing.
    if (m_waypoints.count(name) != 0)
        return false;
    std::unique_ptr<Waypoint> waypoint = Build(name, position, flags, colour);
    waypoint->decalName = decalName;
    waypoint->decalPosition = decalPosition;
    m_waypoints[name] = std::move(waypoint);
    return true;
}

// The result is never null: whatever the engine cannot supply stays a null handle, and UpdateAll
// and Release test the handles before use.
std::unique_ptr<Waypoint> WaypointCommands::Build(InternedName name, const Vector3d& position, int32_t flags,
                                                  uint32_t colour)
{
    auto waypoint = std::make_unique<Waypoint>();
    waypoint->name = name;
    waypoint->flags = flags;
    waypoint->position = position;
    // An outdoor waypoint is put on the ground, searched for from z 300; if none is found it keeps
    // the caller's z. An inside one keeps its z, so that it stays on its own floor.
    if ((flags & Waypoint::kInside) == 0) {
        float height = 0.0f;
        if (m_engine != nullptr &&
            m_engine->GroundHeightAt({position.x, position.y, 300.0f}, height, nullptr))
            waypoint->position.z = height;
    }

    const char* empire = "nc";
    const char* farEffect = "waypoint_personal_far_nc";
    waypoint->colour = 0x0000A0;
    // "nc" is the fallback, and with both bits set "tr" wins over "vs". The help colour then
    // replaces the empire's, and the creator's colour replaces both.
    if (flags & Waypoint::kEmpireTr) {
        empire = "tr";
        farEffect = "waypoint_personal_far_tr";
        waypoint->colour = 0x800000;
    } else if (flags & Waypoint::kEmpireVs) {
        empire = "vs";
        farEffect = "waypoint_personal_far_vs";
        waypoint->colour = 0x1B0035;
    }
    if (flags & Waypoint::kHelp)
        waypoint->colour = 0x00FECA;
    if (flags & Waypoint::kCreatorColour)
        waypoint->colour = colour;
    if (m_engine == nullptr)
        return waypoint;

    const InternedName model((flags & Waypoint::kSquad) ? "ef_waypoint_squad" : "ef_waypoint_personal");
    // With several number bits set the highest wins, since each match overwrites the last: bits
    // one and three show "three".
    for (int i = 0; i < 5; ++i)
        if (flags & (Waypoint::kNumberOne << i))
            waypoint->numberIcon = m_engine->LocateMaterial(InternedName(kNumberWords[i]));
    // An inside waypoint gets no far effect, so beyond kFadeDistance just its number icon can
    // show.
    if ((flags & Waypoint::kInside) == 0)
        waypoint->farEffect =
            m_engine->CreateEffect(InternedName(farEffect), waypoint->position, Vector3d(), 2);
    waypoint->marker = m_engine->CreateMeshSequence(model);
    // A missing model is no failure: the waypoint stays, with its far effect and icon.
    if (waypoint->marker == nullptr)
        return waypoint;
    m_engine->SetAnimationLODBias(waypoint->marker, 1000.0f);
    m_engine->SetSwapPackage(waypoint->marker, InternedName(empire));
    m_engine->SetSequencePosition(waypoint->marker, waypoint->position);
    waypoint->markerAnimation = m_engine->CreateAnimationSystem(waypoint->marker, model);
    if (waypoint->markerAnimation != nullptr)
        m_engine->TriggerAnimation(waypoint->markerAnimation, InternedName("idle"), 1.0f);
    return waypoint;
}

void WaypointCommands::Release(Waypoint& waypoint)
{
    if (m_engine == nullptr)
        return;
    if (waypoint.farEffect != nullptr)
        m_engine->ReleaseEffect(waypoint.farEffect);
    if (waypoint.marker != nullptr) {
        // The animation system was made on the marker, so it goes first, while the marker still
        // exists.
        if (waypoint.markerAnimation != nullptr)
            m_engine->ReleaseAnimationSystem(waypoint.markerAnimation);
        m_engine->ReleaseMeshSequence(waypoint.marker);
    }
    // Without a decal name the bit names no decals, so nothing is ended.
    if ((waypoint.flags & Waypoint::kEndsDecals) && waypoint.decalName != InternedName("null"))
        m_engine->EndDecalsAt(waypoint.decalName, waypoint.decalPosition);
    // Cleared so that a later Release or UpdateAll cannot use handles already given back.
    waypoint.farEffect = nullptr;
    waypoint.marker = waypoint.markerAnimation = nullptr;
}

bool WaypointCommands::RemoveWaypoint(InternedName name)
{
    const auto found = m_waypoints.find(name);
    if (found == m_waypoints.end())
        return false;
    // Erasing frees the Waypoint but not its engine objects, so they are released first.
    Release(*found->second);
    m_waypoints.erase(found);
    return true;
}

bool WaypointCommands::HasWaypoint(InternedName name) const
{
    return m_waypoints.count(name) != 0;
}

const Waypoint* WaypointCommands::Find(InternedName name) const
{
    const auto found = m_waypoints.find(name);
    // The pointer belongs to the map and ends with the waypoint.
    return found != m_waypoints.end() ? found->second.get() : nullptr;
}

void WaypointCommands::SetWaypointColour(InternedName name, uint32_t colour)
{
    const auto found = m_waypoints.find(name);
    // Takes effect at the next UpdateAll, which reads the colour each frame. The top byte should
    // be zero, as the alpha is OR-ed into it there. An unknown name is ignored.
    if (found != m_waypoints.end())
        found->second->colour = colour;
}

void WaypointCommands::RemoveAll()
{
    for (auto& entry : m_waypoints)
        Release(*entry.second);
    m_waypoints.clear();
}

void WaypointCommands::UpdateAll(float dt)
{
    if (m_engine == nullptr)
        return;
    for (auto& entry : m_waypoints) {
        Waypoint& waypoint = *entry.second;
        Vector3d eye;
        m_engine->GetCameraPosition(eye);
        // The icon comes before the test for effect and marker below, so a waypoint that has
        // nothing else still shows its number.
        if (waypoint.numberIcon != nullptr) {
            float x = 0.0f;
            float y = 0.0f;
            const Vector3d above{waypoint.position.x, waypoint.position.y, waypoint.position.z + kIconHeight};
            if (m_engine->ProjectToScreen(above, x, y)) {
                const float h = kIconHalfSize;
                // A square centred on the projected point: at (100, 200) it spans 84 to 116 and
                // 184 to 216.
                const ScreenQuadCorner corners[4] = {{x - h, y - h, 0.0f, 0.0f},
                                                     {x + h, y - h, 1.0f, 0.0f},
                                                     {x + h, y + h, 1.0f, 1.0f},
                                                     {x - h, y + h, 0.0f, 1.0f}};
                m_engine->DrawScreenQuad(waypoint.numberIcon, corners);
            }
        }
        if (waypoint.farEffect == nullptr && waypoint.marker == nullptr)
            continue;
        // Height is left out, so flying straight above a waypoint counts as being at it.
        const float dx = waypoint.position.x - eye.x;
        const float dy = waypoint.position.y - eye.y;
        const float distanceSquared = dx * dx + dy * dy;
        if (distanceSquared < kFadeDistance * kFadeDistance) {
            // Alpha grows with distance from 0 at the waypoint to 255 at 150 units. At 75 units c
            // is 128, so the far effect gets 128 and the marker 127: one fades in as the other
            // fades out.
            const uint32_t c =
                uint32_t(std::min(255L, std::lround(std::sqrt(distanceSquared) / kFadeDistance * 255.0f)));
            if (waypoint.farEffect != nullptr) {
                m_engine->SetModulateColor(waypoint.farEffect, waypoint.colour | c << 24);
                m_engine->SetGlobalAlpha(waypoint.farEffect, int32_t(c));
            }
            if (waypoint.marker != nullptr) {
                m_engine->SetTfactor(waypoint.marker, waypoint.colour | (255u - c) << 24);
                // The marker is rendered in this branch alone, so beyond kFadeDistance it is not
                // drawn and gets no animation time.
                m_engine->RenderMeshSequence(waypoint.marker, dt, eye);
            }
        } else if (waypoint.farEffect != nullptr) {
            // Full alpha is set again each frame, otherwise the effect would keep the last partial
            // alpha it had inside the fade distance.
            m_engine->SetModulateColor(waypoint.farEffect, waypoint.colour | 0xFF000000u);
            m_engine->SetGlobalAlpha(waypoint.farEffect, 255);
        }
    }
}
