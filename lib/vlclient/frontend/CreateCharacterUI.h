// The character creation page's controller, as the UI controller's callbacks reach it.
#pragma once

#include "vlclient/frontend/PageHandler.h"

#include <cstdint>

// Registered for the page "createcharacter".
class CreateCharacterUI : public PageHandler {
public:
    // The outcome of the creation request.
    virtual void OnActionResult(bool success, int32_t code) = 0;
    // The empire of the character to create (0 TR, 1 NC, 2 VS, -1 none).
    virtual void SetEmpire(int32_t /*empire*/) {}
};
