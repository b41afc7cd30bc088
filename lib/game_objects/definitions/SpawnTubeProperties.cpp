// The spawn tube definition.
#include "game_objects/definitions/SpawnTubeProperties.h"

SpawnTubeProperties::~SpawnTubeProperties() = default;
