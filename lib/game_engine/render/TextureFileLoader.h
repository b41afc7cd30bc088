// Loading device textures from DDS data: filling levels, texture files and pack entries, cube maps, and the
// small device helpers of textures.
#pragma once

#include "platform/gfx/GfxTypes.h"
#include "utils/InternedName.h"

#include <cstdint>

class ChunkCursor;
namespace platform {
class BaseTexture;
class CubeTexture;
class Device;
class Texture;
} // namespace platform

// The face value that stands for a plain (not cube) texture.
constexpr uint32_t kPlainTextureFace = 0x7FFFFFFF;

// Copies DDS levels from the cursor into the texture's levels 0 to levels - 1 (at most the texture's own),
// straight, without conversion. With skipTopLevel the file's top level (four times the texture's level 0)
// is passed over first, so a texture one size smaller takes the file's levels from its second one. Every
// copy is checked against the bytes left and against the locked level's pitch; once the data runs out the
// cursor is marked exhausted and the remaining levels keep their content. A device error, or a level format
// it can't copy, ends the fill with that error; otherwise kGfxOk, also when the data ran out.
platform::GfxResult FillTextureFromDds(platform::BaseTexture* texture, uint32_t face, ChunkCursor& cursor,
                                       bool skipTopLevel, int32_t levels);

// A texture file found by TextureFactory::FindTextureData, of the type its DDS header gives (0: not loaded).
// When the device lacks the family's DXT format (DXT1 or DXT5), the file is decoded to the ARGB8 type of its
// size instead. Type and size are written once the file was found, also when the device refuses the texture.
platform::Texture* LoadTextureFile(InternedName fileName, int32_t& type, int32_t& width, int32_t& height,
                                   int32_t category, bool packsOnly);

// The same for pack data at hand. With downsample the texture is made one size smaller from the file's second
// level on; a 4x4, a 1024x512 or a 512x256 texture, or one decoded for a device without its DXT format, loads
// at full size.
platform::Texture* LoadTextureFromPackData(InternedName entryName, ChunkCursor& cursor, int32_t& type,
                                           int32_t& width, int32_t& height, bool downsample);

// A cube map from "<name>" found as for a texture made by name; null when not found or not a cube map.
platform::CubeTexture* LoadCubeTexture(InternedName fileName);

// The type of "<name>.dds" found as for a texture made by name; 0 when not found.
int32_t GetDdsFileType(const char* name);

// Level 0 of a texture, locked whole; null when there is no texture or the lock fails.
uint8_t* LockTextureLevel(platform::Texture* texture, int32_t& pitch);
void UnlockTextureLevel(platform::Texture* texture);
void SetStageTexture(platform::Device* device, uint32_t stage, platform::BaseTexture* texture);
