// Creates the message object of a type id, for receivers and for tests that walk every type.
#pragma once

#include "messages/GameMessage.h"

#include <memory>

// A receiving object of the class of that type (type and valid still unset), or null for ids that have no
// class of their own: those are only logged through a base message.
std::unique_ptr<GameMessage> CreateMessage(int type);
