// The engine's texture members: texture queries, dynamic textures, locks, the texture packs and flat files,
// preloading and the texture factory's settings.
#include "game_engine/core/Engine3d.h"

#include "game_engine/core/EngineHandleCheck.h"
#include "game_engine/core/EngineLog.h"
#include "game_engine/render/PalettedImage.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/Texture.h"
#include "game_engine/render/TextureFactory.h"
#include "utils/LogSink.h"

#include <cstring>

namespace {

// Pack names come from the program and from map names: a name that is absolute or climbs out of the working
// directory is refused, so a map name can never reach another file.
bool IsSafePackName(const char* member, const char* fileName)
{
    // The null test comes first because the later ones read the name. The dots are looked for
    // anywhere in it, so "packs/../a" is refused and so is "a..b", while "packs/a" passes.
    if (fileName && fileName[0] != '\0' && fileName[0] != '/' && fileName[0] != '\\' &&
        !std::strstr(fileName, ".."))
        return true;
    LogWrite(LOG_ERROR, "Engine3d", member, "refused the pack name \"%s\"", fileName ? fileName : "(null)");
    return false;
}

} // namespace

bool Engine3d::IsTextureAvailable(InternedName name)
{
    TextureFactory* factory = TextureFactory::Get();
    return factory && factory->TextureExists(name.Text());
}

// Null means either no texture factory or a creation that failed.
EngineHandle* Engine3d::CreateDynamicTexture(int32_t textureType)
{
    TextureFactory* factory = TextureFactory::Get();
    Texture* texture = factory ? factory->CreateDynamicTexture(textureType, false) : nullptr;
    return texture ? texture->GetHandle() : nullptr;
}

// The texture goes back through its factory, not straight to the memory manager, so both must be
// there.
bool Engine3d::ReleaseTexture(EngineHandle* handle)
{
    Texture* texture = CheckHandle<Texture>(handle, "ReleaseTexture");
    TextureFactory* factory = TextureFactory::Get();
    if (!texture || !factory)
        return false;
    factory->ReleaseTexture(texture);
    return true;
}

// Type 0 also answers a null name or a missing factory, and flag is cleared on every path.
int32_t Engine3d::GetTextureTypeId(const InternedName* name, bool& flag)
{
    flag = false;
    TextureFactory* factory = TextureFactory::Get();
    if (!name || !factory)
        return 0;
    return factory->GetTextureFileType(name->Text());
}

// The image is a local object that ends with the call, so nothing stays loaded; what remains is
// the result and a log line.
bool Engine3d::TestLoadImage(const char* fileName)
{
    PalettedImage image;
    if (!image.LoadImage(fileName))
        return false;
    EngineLogPrintf(GetEngineLog(), "Loaded Image: %s Wid: %d Hit: %d Mips: %d Size: %d\n", fileName,
                    image.GetWidth(), image.GetHeight(), image.GetLastMip(), image.GetTotalSize());
    return true;
}

// Every successful lock needs a matching UnlockTexture. On failure width, height and pitch keep
// the caller's values, so test the pointer before using them.
uint8_t* Engine3d::LockTexture(EngineHandle* handle, int32_t& width, int32_t& height, int32_t& pitch)
{
    Texture* texture = CheckHandle<Texture>(handle, "LockTexture");
    if (!texture)
        return nullptr;
    // The pitch lands in a local first and reaches the caller only once the lock has succeeded.
    int32_t rowPitch = 0;
    uint8_t* pixels = texture->Lock(rowPitch);
    if (!pixels)
        return nullptr;
    pitch = rowPitch;
    texture->GetSize(width, height);
    return pixels;
}

bool Engine3d::UnlockTexture(EngineHandle* handle)
{
    Texture* texture = CheckHandle<Texture>(handle, "UnlockTexture");
    if (!texture)
        return false;
    texture->Unlock();
    return true;
}

// The order of the tests matters: the name is judged before the factory sees it, and a refused
// name is logged and never passed on.
bool Engine3d::AddTexturePack(int32_t packBit, const char* fileName)
{
    TextureFactory* factory = TextureFactory::Get();
    return factory && IsSafePackName("AddTexturePack", fileName) &&
           factory->AddTexturePack(packBit, fileName);
}

// Applies the same name check as AddTexturePack. Any non-zero preload counts as true.
bool Engine3d::LoadTextureFlatFile(const char* fileName, int32_t packBit, int32_t deferredMask,
                                   int32_t preload)
{
    TextureFactory* factory = TextureFactory::Get();
    return factory && IsSafePackName("LoadTextureFlatFile", fileName) &&
           factory->AddFlatFilePack(fileName, packBit, deferredMask, preload != 0);
}

// Returns true even without a factory, so the result does not show that the texture was loaded.
bool Engine3d::PreloadTexture(const char* name)
{
    if (TextureFactory* factory = TextureFactory::Get())
        factory->PreloadTexture(name);
    return true;
}

int64_t Engine3d::GetTexturePackUsage(int32_t packMask, int32_t& count)
{
    TextureFactory* factory = TextureFactory::Get();
    if (!factory) {
        // The factory normally fills in the count, so without one it has to be set here.
        count = 0;
        return 0;
    }
    return factory->GetTextureMemory(packMask, count);
}

// The signed 32-bit argument limits the budget to 2147483647 bytes, just under 2 GiB.
void Engine3d::SetTextureMemoryBudget(int32_t bytes)
{
    if (TextureFactory* factory = TextureFactory::Get())
        factory->SetTextureBudget(bytes);
}

void Engine3d::SetTextureDetail(int32_t value)
{
    if (TextureFactory* factory = TextureFactory::Get())
        factory->SetTextureLimit(value);
}

void Engine3d::SetHighTextureQuality(int32_t on)
{
    if (TextureFactory* factory = TextureFactory::Get())
        factory->SetDownsample(on != 0);
}

void Engine3d::SetTextureReleaseAllowed(bool allowed)
{
    if (TextureFactory* factory = TextureFactory::Get())
        factory->SetTrimCache(allowed);
}

// Zero can also mean that there is no renderer.
uint32_t Engine3d::GetAvailableTextureMemory()
{
    RenderCore* core = RenderCore::Get();
    return core ? core->GetAvailableTextureMemory() : 0;
}
