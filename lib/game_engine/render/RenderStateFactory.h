// The named render-state blocks that materials refer to, defined by the "rsc_" keywords of the list
// "renderstate".
#pragma once

#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <map>
#include <memory>

class AsciiDatabase;
struct RenderState;

// A block is created on its first request by replaying the list's section of that name and lives as long as
// the factory; materials hold plain pointers to it. Keywords outside a begin and end, value keywords with
// another word count and unknown blend names change nothing. Blocks come from the engine memory manager.
class RenderStateFactory : public EngineCommandHandler {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Renderstatefactory;

    // Keyword ids.
    enum Keyword {
        kBegin = 0,
        kEnd,
        kZEnable,
        kZWrite,
        kAlpha,
        kZBias,
        kFog,
        kWire,
        kLighting,
        kNoLighting,
        kCullNone,
        kCullCW,
        kCullCCW,
        kYon,
        kAlphaTest,
        kZFill,
        kTFactor,
        kNoFog,
        kNoAlphaTest,
        kSourceBlend,
        kDestBlend,
        kAmbient,
        kLFactor,
        kAlphaRef,
        kNoZ,
        kColorVertex,
        kNoColorVertex,
        kLocalViewer,
        kNoLocalViewer,
        kNormalizeNormals,
        kTFactorDistance,
    };

    // Registers the keywords and itself as the factory.
    RenderStateFactory();
    ~RenderStateFactory() override;

    // The registered factory, or null.
    static RenderStateFactory* Get();

    // The block of that name; on a miss the list's section of that name is replayed first. Null when the
    // list defines none.
    RenderState* GetRenderState(InternedName name);

    bool Execute(int id, int argc, const char* const* argv) override;

    // Called by the material factory at resource start-up and when it saves its list: nothing to do.
    void PrepareResources() {}
    void Save() {}

    // The D3DBLEND value of a blend name (case ignored), or 0 for none.
    static int32_t BlendValue(const char* name);

private:
    RenderState* m_current = nullptr;
    std::map<InternedName, RenderState*> m_blocks;
    std::unique_ptr<AsciiDatabase> m_list;
};
