// The named texture-stage records that materials refer to, defined by the "sc_" keywords of the list
// "stages".
#pragma once

#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <map>
#include <memory>

class AsciiDatabase;
struct TextureStage;

// A record is created on its first request by replaying the list's section of that name and lives as long as
// the factory; a later "sc_begin" of the name resets it in place, so materials keep their pointer. Keywords
// outside a begin and end or with another word count change nothing; unknown value names are handed to the
// engine trace. Records come from the engine memory manager.
class TextureStageFactory : public EngineCommandHandler {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Texturestagefactory;

    // Keyword ids, in the order of registration.
    enum Keyword {
        kVersion = 0,
        kBegin,
        kEnd,
        kColorOp,
        kColorArg1,
        kColorArg2,
        kAlphaOp,
        kAlphaArg1,
        kAlphaArg2,
        kBumpEnvMat00,
        kBumpEnvMat01,
        kBumpEnvMat10,
        kBumpEnvMat11,
        kTexCoordIndex,
        kAddressU,
        kAddressV,
        kAddressW,
        kBorderColor,
        kMagFilter,
        kMinFilter,
        kMipFilter,
        kMipMapLodBias,
        kMaxMipLevel,
        kMaxAnisotropy,
        kBumpEnvLScale,
        kBumpEnvLOffset,
        kTextureTransformFlags,
        kColorArg0,
        kAlphaArg0,
        kResultArg,
        kTexGen,
        kTransform,
        kRotate,
        kKeywordCount
    };

    // Registers the keywords and itself as the factory.
    TextureStageFactory();
    ~TextureStageFactory() override;

    // The registered factory, or null.
    static TextureStageFactory* Get();

    // The record of that name; on a miss the list's section of that name is replayed first. Null when the
    // list defines none.
    TextureStage* GetStage(InternedName name);

    bool Execute(int id, int argc, const char* const* argv) override;

    // Called by the material factory at resource start-up and when it saves its list: nothing to do.
    void PrepareResources() {}
    void Save() {}

private:
    TextureStage* m_current = nullptr;
    std::map<InternedName, TextureStage*> m_stages;
    std::unique_ptr<AsciiDatabase> m_list;
};
