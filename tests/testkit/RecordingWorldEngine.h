// A world engine that answers part positions from a table and records the debug spheres it is asked for.
#pragma once

#include "vlengine/WorldEngine.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

class RecordingWorldEngine final : public WorldEngine {
public:
    struct Sphere {
        Vector3d centre;
        float radius;
        uint32_t colour;
        float lifetime;
    };

    // A part of a mesh system at a local position.
    void AddPart(EngineHandle* meshSystem, const std::string& part, const Vector3d& position)
    {
        m_parts[{meshSystem, part}] = position;
    }

    bool LocateMeshSystemPosition(EngineHandle* meshSystem, InternedName partName, Vector3d& position,
                                  int32_t angles[3]) override
    {
        ++locateCalls;
        const auto found = m_parts.find({meshSystem, partName.Text()});
        if (found == m_parts.end())
            return false;
        position = found->second;
        if (angles != nullptr)
            angles[0] = angles[1] = angles[2] = 0;
        return true;
    }
    void DebugSphere(const Vector3d& centre, float radius, uint32_t colour, float lifetime) override
    {
        spheres.push_back({centre, radius, colour, lifetime});
    }

    int locateCalls = 0;
    std::vector<Sphere> spheres;

private:
    std::map<std::pair<EngineHandle*, std::string>, Vector3d> m_parts;
};

} // namespace testkit
