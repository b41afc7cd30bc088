// What the client terminals reach beyond the client objects' host: the zone's sanctuary flag, the facility
// names of the zone data, and the HUD's capture-terminal notices.
#pragma once

#include "utils/UIString.h"

#include <cstdint>

// Terminals ask Get() for it on every use. The program's host reads the game controller, the zone data and
// the HUD; tests install their own for their lifetime.
class ClientTerminalHost {
public:
    virtual ~ClientTerminalHost() = default;

    // The installed host, else the program's.
    static ClientTerminalHost& Get();
    // Replaces the program's host until Install(nullptr).
    static void Install(ClientTerminalHost* host);

    // Whether the current zone is a sanctuary.
    virtual bool IsInSanctuary() = 0;
    // The name field of the zone-data record of the current zone and the building's map id; empty without
    // a record.
    virtual UIString GetFacilityName(int32_t buildingMapId) = 0;
    // A capture terminal hacked by an empire, or back with one, shown on the message line and in the chat
    // with the building's display name and the facility name.
    virtual void ShowCaptureTerminalHacked(const UIString& buildingName, const UIString& facilityName,
                                           int32_t empire) = 0;
    virtual void ShowCaptureTerminalUnhacked(const UIString& buildingName, const UIString& facilityName,
                                             int32_t empire) = 0;
};
