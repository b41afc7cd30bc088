// A vehicle's seat.
#include "game_objects/model/VehicleSeat.h"

VehicleSeat::~VehicleSeat() = default;
