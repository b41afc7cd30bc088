// The overhead map's object of one building of the zone data: the building's record with its shown name and
// the text of its mesh, the state of its spawn tubes and whether its owner has a working amp station in the
// zone.
#pragma once

#include "utils/UIString.h"
#include "vlclient/game/ZoneDataRecords.h"

class WarpgateOverlayObject : public BuildingInformation {
public:
    WarpgateOverlayObject(const BuildingInformation& from, UIString displayName, UIString meshText)
        : BuildingInformation(from), m_displayName(std::move(displayName)), m_meshText(std::move(meshText))
    {
    }

    void SetOwner(int32_t empire) override
    {
        BuildingInformation::SetOwner(empire);
        RefreshDisplay();
    }
    void SetHackEmpire(int32_t empire) override
    {
        BuildingInformation::SetHackEmpire(empire);
        RefreshDisplay();
    }
    void SetResourceLevel(int32_t level) override
    {
        BuildingInformation::SetResourceLevel(level);
        RefreshDisplay();
    }
    void SetGeneratorState(int32_t state) override
    {
        BuildingInformation::SetGeneratorState(state);
        RefreshDisplay();
    }
    void SetSpawnTubesActive(bool active)
    {
        spawnTubesActive = active ? 1 : 0;
        RefreshDisplay();
    }
    void SetAmpStationBenefit(bool benefit) { m_ampStationBenefit = benefit; }
    bool HasAmpStationBenefit() const { return m_ampStationBenefit; }

    // The circle the building covers on the map: its radius, times the factor while that is enabled.
    void SetRadius(float radius, float factor, bool factorEnabled)
    {
        m_radius = radius;
        m_radiusFactor = factor;
        m_radiusFactorEnabled = factorEnabled;
    }
    float GetCoveredRadius() const { return m_radiusFactorEnabled ? m_radius * m_radiusFactor : m_radius; }

    const UIString& GetDisplayName() const { return m_displayName; }
    const UIString& GetMeshText() const { return m_meshText; }

protected:
    // Where the map's drawing of the building takes up a changed state; the record alone draws nothing.
    virtual void RefreshDisplay() {}

private:
    UIString m_displayName;
    UIString m_meshText;
    bool m_ampStationBenefit = false;
    float m_radius = 0.0f;
    float m_radiusFactor = 1.0f;
    bool m_radiusFactorEnabled = false;
};
