// A vehicle's weapon mount point.
#include "game_objects/model/WeaponMountPoint.h"

WeaponMountPoint::~WeaponMountPoint() = default;
