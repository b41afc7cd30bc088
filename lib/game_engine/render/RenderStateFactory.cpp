// The "rsc_" keywords and the on-demand replay of render-state blocks.
#include "game_engine/render/RenderStateFactory.h"

#include "game_engine/core/MyMem.h"
#include "game_engine/render/AsciiDatabase.h"
#include "game_engine/render/RenderState.h"
#include "utils/AsciiCase.h"
#include "utils/LeadingNumber.h"
#include "utils/Resource.h"

namespace {

// Builds named render-state blocks out of "rsc_" keywords, on demand. GetRenderState looks in
// m_blocks first; on a miss it runs the list section of that name with this object as the handler,
// and the keywords arrive at Execute. Between a begin and an end, m_current points at the block
// being filled, and the keywords collect bits in its setMask and clearMask. The map owns the
// blocks until the factory is destroyed, while callers keep plain pointers to them.
RenderStateFactory* g_factory = nullptr;

// Ids are spelled out because the table's order is not the enum's: "rsc_noz" sits at index 4, yet
// kNoZ is 24.
struct KeywordEntry {
    const char* keyword;
    int id;
};

// In the order of registration.
constexpr KeywordEntry kKeywords[] = {
    {"rsc_begin", RenderStateFactory::kBegin},
    {"rsc_end", RenderStateFactory::kEnd},
    {"rsc_zenable", RenderStateFactory::kZEnable},
    {"rsc_zwrite", RenderStateFactory::kZWrite},
    {"rsc_noz", RenderStateFactory::kNoZ},
    {"rsc_alpha", RenderStateFactory::kAlpha},
    {"rsc_zbias", RenderStateFactory::kZBias},
    {"rsc_fog", RenderStateFactory::kFog},
    {"rsc_wire", RenderStateFactory::kWire},
    {"rsc_lighting", RenderStateFactory::kLighting},
    {"rsc_normalizenormals", RenderStateFactory::kNormalizeNormals},
    {"rsc_cullnone", RenderStateFactory::kCullNone},
    {"rsc_cullcw", RenderStateFactory::kCullCW},
    {"rsc_cullccw", RenderStateFactory::kCullCCW},
    {"rsc_yon", RenderStateFactory::kYon},
    {"rsc_alphatest", RenderStateFactory::kAlphaTest},
    {"rsc_zfill", RenderStateFactory::kZFill},
    {"rsc_tfactor", RenderStateFactory::kTFactor},
    {"rsc_nofog", RenderStateFactory::kNoFog},
    {"rsc_noalphatest", RenderStateFactory::kNoAlphaTest},
    {"rsc_sourceblend", RenderStateFactory::kSourceBlend},
    {"rsc_destblend", RenderStateFactory::kDestBlend},
    {"rsc_ambient", RenderStateFactory::kAmbient},
    {"rsc_lfactor", RenderStateFactory::kLFactor},
    {"rsc_alpharef", RenderStateFactory::kAlphaRef},
    {"rsc_nolighting", RenderStateFactory::kNoLighting},
    {"rsc_colorvertex", RenderStateFactory::kColorVertex},
    {"rsc_nocolorvertex", RenderStateFactory::kNoColorVertex},
    {"rsc_localviewer", RenderStateFactory::kLocalViewer},
    {"rsc_nolocalviewer", RenderStateFactory::kNoLocalViewer},
    {"rsc_tfactor_distance", RenderStateFactory::kTFactorDistance},
};

// The position gives the value, index plus one: "srcalpha" at index 4 is 5 and "invsrcalpha" at
// index 5 is 6, the defaults of srcBlend and destBlend. Reordering the names would change the
// blends.
constexpr const char* kBlendNames[] = {
    "zero",         "one",       "srccolor",     "invsrccolor", "srcalpha",     "invsrcalpha",    "destalpha",
    "invdestalpha", "destcolor", "invdestcolor", "srcalphasat", "bothsrcalpha", "bothinvsrcalpha"};

// The fields a repeated "rsc_begin" returns to their defaults; flags and the fade distances stay.
void ResetValues(RenderState& block)
{
    // A fresh object supplies the values, so the initialisers in the struct remain the single
    // place where defaults are set.
    const RenderState defaults;
    block.ambient = defaults.ambient;
    block.setMask = defaults.setMask;
    block.clearMask = defaults.clearMask;
    block.zBias = defaults.zBias;
    block.yon = defaults.yon;
    block.alphaRef = defaults.alphaRef;
    block.fogStart = defaults.fogStart;
    block.fogEnd = defaults.fogEnd;
    block.fogColor = defaults.fogColor;
    block.tFactor = defaults.tFactor;
    block.srcBlend = defaults.srcBlend;
    block.destBlend = defaults.destBlend;
}

float Real(const char* text)
{
    return static_cast<float>(ParseLeadingDouble(text));
}

} // namespace

RenderStateFactory::RenderStateFactory()
{
    for (const KeywordEntry& entry : kKeywords)
        AddToken(entry.keyword, entry.id);
    // The factory constructed last is the one Get returns.
    g_factory = this;
}

RenderStateFactory::~RenderStateFactory()
{
    // Destroying an older factory must not unregister a newer one that has taken its place.
    if (g_factory == this)
        g_factory = nullptr;
    // Blocks go back to the manager that allocated them, so it has to outlive the factory for this
    // to happen. Pointers handed out by GetRenderState are invalid afterwards.
    if (MyMem* memory = MyMem::Get())
        for (auto& [name, block] : m_blocks)
            memory->Delete(block);
    m_blocks.clear();
    m_list.reset();
}

RenderStateFactory* RenderStateFactory::Get()
{
    return g_factory;
}

// Zero is free to mean "no match" because the values start at 1; a null name also gives 0.
int32_t RenderStateFactory::BlendValue(const char* name)
{
    for (int i = 0; i < int(std::size(kBlendNames)); ++i)
        if (name && AsciiEqualsNoCase(name, kBlendNames[i]))
            return i + 1;
    return 0;
}

RenderState* RenderStateFactory::GetRenderState(InternedName name)
{
    auto found = m_blocks.find(name);
    if (found != m_blocks.end())
        return found->second;
    // The list is opened on the first miss and kept for later ones.
    if (!m_list)
        m_list = std::make_unique<AsciiDatabase>("renderstate");
    // Execute adds to m_blocks during this call, hence the second lookup. That lookup uses the
    // requested name, so the section's "rsc_begin" must carry the same name. A failed request is
    // not remembered; asking again replays the section.
    m_list->ExecuteSection(name, this);
    found = m_blocks.find(name);
    return found != m_blocks.end() ? found->second : nullptr;
}

// Returns true on every path, even for ignored input. The word count includes the keyword, so argc
// 2 means one value, found in argv[1]. No keyword touches flags.
bool RenderStateFactory::Execute(int id, int argc, const char* const* argv)
{
    if (id == kBegin) {
        // A malformed begin leaves m_current alone, so the keywords after it still go to whichever
        // block was open.
        if (argc != 2)
            return true;
        const InternedName name(argv[1]);
        const auto found = m_blocks.find(name);
        if (found != m_blocks.end()) {
            // Refilling the block in place keeps its address, so pointers already held by
            // materials stay valid and see the new values.
            m_current = found->second;
            ResetValues(*m_current);
            return true;
        }
        MyMem* memory = MyMem::Get();
        RenderState* block = memory ? memory->New<RenderState>(name, 0u) : nullptr;
        if (block)
            m_blocks.emplace(name, block);
        // Without a memory manager this is null, and the keywords up to the next successful begin
        // are skipped.
        m_current = block;
        return true;
    }
    if (id == kEnd) {
        m_current = nullptr;
        return true;
    }
    RenderState* block = m_current;
    if (!block)
        return true;

    switch (id) {
    case kZEnable:
        block->setMask |= RS_ZENABLE;
        break;
    case kZWrite:
        block->setMask |= RS_ZWRITE;
        break;
    case kAlpha:
        block->setMask |= RS_ALPHA;
        // Blending also takes depth writing away. Bits in clearMask stay until the next begin, so
        // a later "rsc_zwrite" leaves RS_ZWRITE in both masks.
        block->clearMask |= RS_ZWRITE;
        break;
    case kZBias:
        if (argc == 2) {
            block->setMask |= RS_ZBIAS;
            block->zBias = ParseLeadingInt(argv[1]);
        }
        break;
    case kFog:
        block->setMask |= RS_FOG;
        break;
    case kWire:
        block->setMask |= RS_WIRE;
        break;
    case kLighting:
        block->setMask |= RS_LIGHTING;
        break;
    case kNoLighting:
        block->clearMask |= RS_LIGHTING;
        break;
    case kCullNone:
        block->setMask |= RS_CULLNONE;
        // Each cull keyword clears the other two bits, because the cull mode takes effect only
        // while exactly one of the three is set.
        block->clearMask |= RS_CULLCW | RS_CULLCCW;
        break;
    case kCullCW:
        block->setMask |= RS_CULLCW;
        block->clearMask |= RS_CULLNONE | RS_CULLCCW;
        break;
    case kCullCCW:
        block->setMask |= RS_CULLCCW;
        block->clearMask |= RS_CULLNONE | RS_CULLCW;
        break;
    case kYon:
        if (argc == 2) {
            block->setMask |= RS_YON;
            block->yon = Real(argv[1]);
        }
        break;
    case kAlphaTest:
        block->setMask |= RS_ALPHATEST;
        break;
    case kZFill:
        block->setMask |= RS_ZFILL;
        break;
    case kTFactor:
        if (argc == 2) {
            block->setMask |= RS_TFACTOR;
            block->tFactor = ParseHexPrefix(argv[1]);
        }
        break;
    case kNoFog:
        block->clearMask |= RS_FOG;
        break;
    case kNoAlphaTest:
        block->clearMask |= RS_ALPHATEST;
        break;
    case kSourceBlend:
    case kDestBlend:
        if (argc == 2) {
            const int32_t value = BlendValue(argv[1]);
            // An unknown name leaves before anything is written, so the earlier blend value
            // survives.
            if (value == 0)
                break;
            if (id == kSourceBlend) {
                block->srcBlend = value;
                block->setMask |= RS_SOURCEBLEND;
            } else {
                block->destBlend = value;
                block->setMask |= RS_DESTBLEND;
            }
        }
        break;
    case kAmbient:
        if (argc == 2) {
            block->ambient = ParseHexPrefix(argv[1]);
            block->setMask |= RS_AMBIENT;
        }
        break;
    // The keyword is accepted but leaves the block unchanged.
    case kLFactor:
        break;
    case kAlphaRef:
        if (argc == 2) {
            block->setMask |= RS_ALPHAREF;
            block->alphaRef = ParseLeadingInt(argv[1]);
        }
        break;
    case kNoZ:
        block->clearMask |= RS_ZENABLE | RS_ZWRITE;
        break;
    case kColorVertex:
        block->setMask |= RS_COLORVERTEX;
        break;
    case kNoColorVertex:
        block->clearMask |= RS_COLORVERTEX;
        break;
    case kLocalViewer:
        block->setMask |= RS_LOCALVIEWER;
        break;
    case kNoLocalViewer:
        block->clearMask |= RS_LOCALVIEWER;
        break;
    case kNormalizeNormals:
        block->setMask |= RS_NORMALIZENORMALS;
        break;
    case kTFactorDistance:
        if (argc == 4) {
            block->fadeNear = Real(argv[1]);
            block->fadeFar = Real(argv[2]);
            block->tFactor = ParseHexPrefix(argv[3]);
            // The distance form replaces the plain factor bit and shares tFactor with it. With the
            // default blend bits, "rsc_tfactor" makes setMask 0x1C000; this line then turns it
            // into 0x1018000.
            block->setMask = (block->setMask & ~RS_TFACTOR) | RS_TFACTOR_DISTANCE;
        }
        break;
    default:
        break;
    }
    return true;
}
