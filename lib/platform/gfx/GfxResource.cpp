// Reference counting of device resources.
#include "platform/gfx/GfxResource.h"

namespace platform {

uint32_t GfxResource::Release()
{
    if (refs_ == 0)
        return 0;
    if (--refs_ > 0)
        return refs_;
    OnFinalRelease();
    delete this;
    return 0;
}

} // namespace platform
