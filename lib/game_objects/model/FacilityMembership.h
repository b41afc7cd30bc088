// What a capture terminal's hack or a building's power makes of the memberships of an object that watches
// them (a vehicle, a motion sensor).
#pragma once

class GameObject;
class GameObjectEvent;

// Event 144 of a capture terminal: membership 144 while the terminal is hacked. Event 152 of a building:
// membership 152 while the building is unpowered. Other events, and events about the member itself, change
// nothing.
void UpdateFacilityMembership(GameObject& member, const GameObjectEvent& event);
