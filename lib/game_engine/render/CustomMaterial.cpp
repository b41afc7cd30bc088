// Clean-up of a custom material's records.
#include "game_engine/render/CustomMaterial.h"

#include "game_engine/core/MyMem.h"

CustomMaterial::~CustomMaterial()
{
    if (MyMem* memory = MyMem::Get()) {
        memory->Delete(customColor);
        memory->Delete(customUV);
        memory->Delete(customHide);
    }
}
