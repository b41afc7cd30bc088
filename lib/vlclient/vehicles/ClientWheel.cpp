// The wheel's corner and its binding to the vehicle's physics instance and mesh.
#include "vlclient/vehicles/ClientWheel.h"

#include "game_objects/definitions/ClientWheelProperties.h"
#include "physics/Physics.h"
#include "utils/InternedName.h"
#include "vlclient/objects/ClientObjectEngine.h"

#include <cstring>

namespace {

// The length is tested first because the subtraction would wrap round for a text shorter than the
// ending.
bool EndsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The empty name, which definitions leave where no key set one, names nothing, as "null" does (the default
// name's "null" is not the interned one, so the text decides).
bool IsUnnamed(InternedName name)
{
    return name.Text()[0] == '\0' || std::strcmp(name.Text(), "null") == 0;
}

} // namespace

// Matches the end of the name in either form, case included: "wheelfl" fits the short form and
// "wheel_f_l" the long one, both front left. A name with no such ending gives kOther.
ClientWheel::Corner ClientWheel::ClassifyCorner(std::string_view modelName)
{
    struct Ending {
        std::string_view shortForm;
        std::string_view longForm;
        Corner corner;
    };
    static constexpr Ending kEndings[] = {{"fl", "_f_l", kFrontLeft},
                                          {"fr", "_f_r", kFrontRight},
                                          {"rl", "_r_l", kRearLeft},
                                          {"rr", "_r_r", kRearRight}};
    for (const Ending& ending : kEndings)
        if (EndsWith(modelName, ending.shortForm) || EndsWith(modelName, ending.longForm))
            return ending.corner;
    return kOther;
}

// Binds the physics models first and the mesh bones after; either may be absent, and the other is
// still bound.
void ClientWheel::BindPhysics(Physics* physics, const char* templateName, ClientObjectEngine& engine,
                              EngineHandle* mesh)
{
    if (m_definition == nullptr)
        return;
    const ClientWheelProperties& wheel = *m_definition;
    // All physics fields keep their earlier values unless the wheel has physics and a named bone.
    if (physics != nullptr && wheel.hasphysics && !IsUnnamed(wheel.bonename)) {
        wheelModel = physics->FindModelById(wheel.model);
        boneModel = physics->FindModelById(wheel.bonename);
        steers = physics->TemplateWheelSteers(templateName, wheel.model.Text());
        drives = physics->TemplateWheelDrives(templateName, wheel.model.Text());
        brakes = physics->TemplateWheelBrakes(templateName, wheel.model.Text());
        if (wheelModel != nullptr)
            size = physics->GetWheelRadius(wheelModel);
    }
    // The corner needs only the definition, not a physics instance. A wheel without physics is
    // never given a side.
    corner = wheel.hasphysics ? ClassifyCorner(wheel.model.Text()) : kOther;
    if (mesh == nullptr)
        return;
    if (!IsUnnamed(wheel.bonename)) {
        const int32_t bone = engine.GetBoneIndex(mesh, wheel.bonename);
        // An index of 0 or less counts as not found and leaves boneIndex alone; the vehicle's
        // steering update likewise turns only bones above 0.
        if (bone > 0)
            boneIndex = bone;
    }
    if (!IsUnnamed(wheel.wakebonename)) {
        const int32_t bone = engine.GetBoneIndex(mesh, wheel.wakebonename);
        if (bone > 0)
            wakeBoneIndex = bone;
    }
}
