// A vehicle's cargo mount point.
#include "game_objects/model/CargoMountPoint.h"

CargoMountPoint::~CargoMountPoint() = default;
