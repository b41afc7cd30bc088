// A building's mount zone.
#include "game_objects/model/BuildingMountZone.h"

BuildingMountZone::~BuildingMountZone() = default;
