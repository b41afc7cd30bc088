// What the training vehicles' water spray looks like to a test: a member of a vehicle's effect package
// switched on, and the spray's pixels over the training lake in a frame read back from the GL device.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_engine/effects/EffectPackage.h"
#include "game_engine/effects/EffectPackageEffect.h"
#include "game_engine/render/RenderCore.h"
#include "testkit/vlclient/ProgramScreen.h"
#include "vlclient/objects/ClientGameObject.h"
#include "vlengine/TrainingGroundsWriter.h"

#include <SDL2/SDL_events.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace endtoend {

// The window is given the focus, as a player's click would: an offscreen window never gets it.
inline bool GiveFocus()
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    return SDL_PushEvent(&event) == 1;
}

// The slot of a key in the object's first effect package, or null.
inline EffectPackageEffect* EffectSlot(ClientGameObject& object, const std::string& key)
{
    EngineHandle* handle = object.GetEffectPackage(0);
    auto* package = handle != nullptr ? static_cast<EffectPackage*>(handle->object) : nullptr;
    return package != nullptr ? package->GetSlot(package->GetEffectIndex(InternedName(key.c_str())))
                              : nullptr;
}

inline bool Lit(const EffectPackageEffect* slot)
{
    return slot != nullptr && (slot->flags & EffectPackageEffect::kSwitchedOn) != 0 &&
           slot->instance != nullptr;
}

// The colour of n layers of the spray blended by its alpha over the lake.
inline uint32_t SprayOverLake(int layers)
{
    using Grounds = TrainingGroundsWriter;
    const int alpha = testkit::Channel(Grounds::kSprayColour, 24);
    uint32_t blended = Grounds::kLakeColour;
    for (int layer = 0; layer < layers; ++layer) {
        uint32_t next = 0xFF000000u;
        for (const int shift : {0, 8, 16}) {
            const int under = testkit::Channel(blended, shift);
            const int spray = testkit::Channel(Grounds::kSprayColour, shift);
            next |= uint32_t(under + (spray - under) * alpha / 255) << shift;
        }
        blended = next;
    }
    return blended;
}

// The pixels within the distance of the point's place on the screen that show the lake through one or two
// layers of the spray; -1 when the point is out of view.
inline int SprayNear(const testkit::ProgramScreen& picture, const Vector3d& point, int distance)
{
    ProjectedPoint projected;
    bool visible = false;
    RenderCore::Get()->ProjectToScreen(point, projected, visible);
    if (!visible || projected.x < 0 || projected.y < 0 || uint32_t(projected.x) >= picture.width ||
        uint32_t(projected.y) >= picture.height)
        return -1;
    int count = 0;
    for (int y = std::max(int(projected.y) - distance, 0);
         y < std::min(int(projected.y) + distance, int(picture.height)); ++y)
        for (int x = std::max(int(projected.x) - distance, 0);
             x < std::min(int(projected.x) + distance, int(picture.width)); ++x) {
            const uint32_t pixel = picture.At(uint32_t(x), uint32_t(y));
            count += testkit::Near(pixel, SprayOverLake(1), 6) || testkit::Near(pixel, SprayOverLake(2), 6)
                         ? 1
                         : 0;
        }
    return count;
}

} // namespace endtoend
