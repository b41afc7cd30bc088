// The name shared by anonymous render-state blocks, and the block report.
#include "game_engine/render/RenderState.h"

#include "game_engine/core/EngineLog.h"

namespace {

// Writes a render-state block to the engine log as text, but only when it differs from the block
// reported before it. Report keeps a copy of that earlier block in a function-local static and
// compares through SameBlock, so drawing many times under one state yields one entry. The copy is
// shared by all callers, so two blocks reported in turn are both printed each time.
constexpr const char kRule[] = "====================================================================\n";

// Covers all sixteen values of RenderState, floats by exact equality. A field added to the struct
// must be added here too, or a change in that field alone would go unreported.
bool SameBlock(const RenderState& a, const RenderState& b)
{
    return a.name == b.name && a.flags == b.flags && a.setMask == b.setMask && a.clearMask == b.clearMask &&
           a.zBias == b.zBias && a.alphaRef == b.alphaRef && a.yon == b.yon && a.fogStart == b.fogStart &&
           a.fogEnd == b.fogEnd && a.fogColor == b.fogColor && a.tFactor == b.tFactor &&
           a.srcBlend == b.srcBlend && a.destBlend == b.destBlend && a.ambient == b.ambient &&
           a.fadeNear == b.fadeNear && a.fadeFar == b.fadeFar;
}

} // namespace

// The name is built on the first call, not at program start, so RenderState's default member
// initialiser can use it from other static objects whatever their construction order.
InternedName RenderState::NullName()
{
    static const InternedName name("null");
    return name;
}

void RenderState::Report(const RenderState& block)
{
    // Starts as an anonymous block with default values, so an equal block reported first prints
    // nothing.
    static RenderState last(InternedName("null"), 0);
    if (SameBlock(block, last))
        return;
    last = block;

    EngineLog* log = GetEngineLog();
    EngineLogPrintf(log, "%s", kRule);
    EngineLogPrintf(log, "RenderState::Report()\n");
    // Only flags selects the lines below. A block that differs just in setMask, the fog values or
    // the fade distances is still reported, but its text may match the previous entry.
    const uint32_t flags = block.flags;
    // One line per flag bit, lowest first; the values follow their bits.
    if (flags & RS_ZENABLE)
        EngineLogPrintf(log, "ZENABLE:           TRUE\n");
    if (flags & RS_ZWRITE)
        EngineLogPrintf(log, "RS_ZWRITE: TRUE\n");
    if (flags & RS_ALPHA)
        EngineLogPrintf(log, "RS_ALPHA: TRUE\n");
    // A value is printed only while its bit is set; a changed zBias without RS_ZBIAS starts a new
    // report that does not show it.
    if (flags & RS_ZBIAS)
        EngineLogPrintf(log, "RS_ZBIAS: %d\n", block.zBias);
    if (flags & RS_FOG)
        EngineLogPrintf(log, "RS_FOG: TRUE\n");
    if (flags & RS_WIRE)
        EngineLogPrintf(log, "RS_WIRE: TRUE\n");
    if (flags & RS_LIGHTING)
        EngineLogPrintf(log, "RS_LIGHTING: TRUE\n");
    if (flags & RS_CULLNONE)
        EngineLogPrintf(log, "RS_CULLNONE: TRUE\n");
    if (flags & RS_CULLCW)
        EngineLogPrintf(log, "RS_CULLCW: TRUE\n");
    if (flags & RS_CULLCCW)
        EngineLogPrintf(log, "RS_CULLCCW: TRUE\n");
    if (flags & RS_TEXTURE_INDEX)
        EngineLogPrintf(log, "RS_TEXTURE_INDEX: TRUE\n");
    if (flags & RS_YON)
        EngineLogPrintf(log, "RS_YON: %0.2f\n", block.yon);
    if (flags & RS_ALPHATEST)
        EngineLogPrintf(log, "RS_ALPHATEST: TRUE\n");
    if (flags & RS_ZFILL)
        EngineLogPrintf(log, "RS_ZFILL: TRUE\n");
    if (flags & RS_TFACTOR)
        EngineLogPrintf(log, "RS_TFACTOR: %08X\n", block.tFactor);
    if (flags & RS_SOURCEBLEND)
        EngineLogPrintf(log, "RS_SOURCEBLEND: %d\n", block.srcBlend);
    if (flags & RS_DESTBLEND)
        EngineLogPrintf(log, "RS_DESTBLEND: %d\n", block.destBlend);
    // The colour is printed as a signed decimal, unlike the hexadecimal texture factor: the
    // default 0xFF404040 appears as -12566464.
    if (flags & RS_AMBIENT)
        EngineLogPrintf(log, "RS_AMBIENT: %d\n", static_cast<int>(block.ambient));
    if (flags & RS_FORCE_ALPHA_TFACTOR)
        EngineLogPrintf(log, "RS_FORCE_ALPHA_TFACTOR: TRUE\n");
    if (flags & RS_ALPHAREF)
        EngineLogPrintf(log, "RS_ALPHAREF: %d\n", block.alphaRef);
    if (flags & RS_COLORVERTEX)
        EngineLogPrintf(log, "RS_COLORVERTEX: TRUE\n");
    if (flags & RS_FRAMENO)
        EngineLogPrintf(log, "RS_FRAMENO: TRUE\n");
    if (flags & RS_SWAP)
        EngineLogPrintf(log, "RS_SWAP: TRUE\n");
    if (flags & RS_TFACTOR_DISTANCE)
        EngineLogPrintf(log, "RS_TFACTOR_DISTANCE: TRUE\n");
    if (flags & RS_SWAP_LIGHTING)
        EngineLogPrintf(log, "RS_SWAP_LIGHTING: TRUE\n");
    if (flags & RS_HIDE_MATERIAL)
        EngineLogPrintf(log, "RS_HIDE_MATERIAL: TRUE\n");
    if (flags & RS_LOCALVIEWER)
        EngineLogPrintf(log, "RS_LOCALVIEWER: TRUE\n");
    if (flags & RS_LIGHT_MODULATION)
        EngineLogPrintf(log, "RS_LIGHT_MODULATION: TRUE\n");
    if (flags & RS_INTERIOR)
        EngineLogPrintf(log, "RS_INTERIOR: TRUE\n");
    if (flags & RS_NORMALIZENORMALS)
        EngineLogPrintf(log, "RS_NORMALIZENORMALS: TRUE\n");
    EngineLogPrintf(log, "%s", kRule);
}
