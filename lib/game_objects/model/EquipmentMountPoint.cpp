// A vehicle's equipment mount point.
#include "game_objects/model/EquipmentMountPoint.h"

EquipmentMountPoint::~EquipmentMountPoint() = default;
