// The "sc_" keywords, their value names, and the on-demand replay of texture-stage records.
#include "game_engine/render/TextureStageFactory.h"

#include "game_engine/core/EngineLog.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/render/AsciiDatabase.h"
#include "game_engine/render/TextureStage.h"
#include "utils/AsciiCase.h"
#include "utils/LeadingNumber.h"
#include "utils/Resource.h"

#include <span>

namespace {

// The factory constructed last, returned by Get; null when that one is gone.
TextureStageFactory* g_factory = nullptr;

// One accepted word and the number it stores in the record.
struct NameValue {
    const char* name;
    uint32_t value;
};

// TextureStage::Apply hands these numbers to the device unchanged, so they must stay the device's
// own operation values.
constexpr NameValue kOperations[] = {
    {"disable", 1},
    {"selectarg1", 2},
    {"selectarg2", 3},
    {"modulate", 4},
    {"modulate2x", 5},
    {"modulate4x", 6},
    {"add", 7},
    {"addsigned", 8},
    {"addsigned2x", 9},
    {"subtract", 10},
    {"addsmooth", 11},
    {"blenddiffusealpha", 12},
    {"blendtexturealpha", 13},
    {"blendfactoralpha", 14},
    {"blendtexturealphapm", 15},
    {"blendcurrentalpha", 16},
    {"premodulate", 17},
    {"modulatealpha_addcolor", 18},
    {"modulatecolor_addalpha", 19},
    {"modulateinvalpha_addcolor", 20},
    {"modulateinvcolor_addalpha", 21},
    {"bumpenvmap", 22},
    {"bumpenvmapluminance", 23},
    {"dotproduct3", 24},
    {"multiplyadd", 25},
    {"lerp", 26},
};

// One name per argument: a modifier stands alone with its bare value.
constexpr NameValue kArguments[] = {
    {"diffuse", 0}, {"current", 1},     {"texture", 2},     {"tfactor", 3},         {"specular", 4},
    {"temp", 5},    {"selectmask", 15}, {"complement", 16}, {"alphareplicate", 32},
};

// The uv names count from one and the stored indices from zero: "uv3" stores 2. "passthru" and
// "uv1" mean the same value.
constexpr NameValue kCoordinates[] = {
    {"passthru", 0},
    {"uv1", 0},
    {"uv2", 1},
    {"uv3", 2},
    {"uv4", 3},
    {"uv5", 4},
    {"uv6", 5},
    {"uv7", 6},
    {"uv8", 7},
    {"cameraspacenormal", 0x10000},
    {"cameraspaceposition", 0x20000},
    {"cameraspacereflectionvector", 0x30000},
};

constexpr NameValue kAddresses[] = {
    {"wrap", 1}, {"mirror", 2}, {"clamp", 3}, {"border", 4}, {"mirroronce", 5},
};

constexpr NameValue kFilters[] = {
    {"none", 0}, {"point", 1}, {"linear", 2}, {"anisotropic", 3}, {"flatcubic", 4}, {"gaussiancubic", 5},
};

// "disable" is 0 here but 1 among the operations, which is why each kind of value has its own
// list.
constexpr NameValue kTransformFlags[] = {
    {"disable", 0}, {"count1", 1}, {"count2", 2}, {"count3", 3}, {"count4", 4}, {"projected", 256},
};

// Decides how Execute reads the single argument: through a name list, as a number, or, for None,
// not through the table at all.
enum class ValueKind {
    None,
    Operation,
    Argument,
    Coordinate,
    Address,
    Filter,
    TransformFlags,
    Hex,
    Integer,
    Real
};

// What each keyword writes, in id order. The animation keywords are handled on their own.
struct KeywordEntry {
    const char* keyword;
    int argc; // 0: any
    ValueKind kind;
    // A row with a kind other than None sets exactly one of the two member pointers: real for
    // ValueKind::Real, word for the others. Execute uses it without a null check.
    uint32_t TextureStage::*word;
    float TextureStage::*real;
};

// The position of a row is its keyword id: the constructor registers it under that index and
// Execute looks it up again by it. A new or moved row must be matched by the id constants. The
// argument count includes the keyword itself, so 2 means one value.
constexpr KeywordEntry kKeywords[TextureStageFactory::kKeywordCount] = {
    {"sc_version", 0, ValueKind::None, nullptr, nullptr},
    {"sc_begin", 2, ValueKind::None, nullptr, nullptr},
    {"sc_end", 0, ValueKind::None, nullptr, nullptr},
    {"sc_colorop", 2, ValueKind::Operation, &TextureStage::colorOp, nullptr},
    {"sc_colorarg1", 2, ValueKind::Argument, &TextureStage::colorArg1, nullptr},
    {"sc_colorarg2", 2, ValueKind::Argument, &TextureStage::colorArg2, nullptr},
    {"sc_alphaop", 2, ValueKind::Operation, &TextureStage::alphaOp, nullptr},
    {"sc_alphaarg1", 2, ValueKind::Argument, &TextureStage::alphaArg1, nullptr},
    {"sc_alphaarg2", 2, ValueKind::Argument, &TextureStage::alphaArg2, nullptr},
    {"sc_bumpenvmat00", 2, ValueKind::Real, nullptr, &TextureStage::bumpEnvMat00},
    {"sc_bumpenvmat01", 2, ValueKind::Real, nullptr, &TextureStage::bumpEnvMat01},
    {"sc_bumpenvmat10", 2, ValueKind::Real, nullptr, &TextureStage::bumpEnvMat10},
    {"sc_bumpenvmat11", 2, ValueKind::Real, nullptr, &TextureStage::bumpEnvMat11},
    {"sc_texcoordindex", 2, ValueKind::Coordinate, &TextureStage::texCoordIndex, nullptr},
    {"sc_addressu", 2, ValueKind::Address, &TextureStage::addressU, nullptr},
    {"sc_addressv", 2, ValueKind::Address, &TextureStage::addressV, nullptr},
    {"sc_addressw", 2, ValueKind::Address, &TextureStage::addressW, nullptr},
    {"sc_bordercolor", 2, ValueKind::Hex, &TextureStage::borderColor, nullptr},
    {"sc_magfilter", 2, ValueKind::Filter, &TextureStage::magFilter, nullptr},
    {"sc_minfilter", 2, ValueKind::Filter, &TextureStage::minFilter, nullptr},
    {"sc_mipfilter", 2, ValueKind::Filter, &TextureStage::mipFilter, nullptr},
    {"sc_mipmaplodbias", 2, ValueKind::Real, nullptr, &TextureStage::mipMapLodBias},
    {"sc_maxmiplevel", 2, ValueKind::Integer, &TextureStage::maxMipLevel, nullptr},
    {"sc_maxanisotropy", 2, ValueKind::Integer, &TextureStage::maxAnisotropy, nullptr},
    {"sc_bumpenvlscale", 2, ValueKind::Real, nullptr, &TextureStage::bumpEnvLScale},
    {"sc_bumpenvloffset", 2, ValueKind::Real, nullptr, &TextureStage::bumpEnvLOffset},
    {"sc_texturetransformflags", 2, ValueKind::TransformFlags, &TextureStage::textureTransformFlags, nullptr},
    {"sc_colorarg0", 2, ValueKind::Argument, &TextureStage::colorArg0, nullptr},
    {"sc_alphaarg0", 2, ValueKind::Argument, &TextureStage::alphaArg0, nullptr},
    {"sc_resultarg", 2, ValueKind::Argument, &TextureStage::resultArg, nullptr},
    {"sc_texgen", 7, ValueKind::None, nullptr, nullptr},
    {"sc_transform", 17, ValueKind::None, nullptr, nullptr},
    {"sc_rotate", 4, ValueKind::None, nullptr, nullptr},
};

// Kinds without a list give an empty span, in which LookUp finds nothing.
std::span<const NameValue> NamesOf(ValueKind kind)
{
    switch (kind) {
    case ValueKind::Operation:
        return kOperations;
    case ValueKind::Argument:
        return kArguments;
    case ValueKind::Coordinate:
        return kCoordinates;
    case ValueKind::Address:
        return kAddresses;
    case ValueKind::Filter:
        return kFilters;
    case ValueKind::TransformFlags:
        return kTransformFlags;
    default:
        return {};
    }
}

// Ignores letter case and leaves the value untouched when no name matches.
bool LookUp(std::span<const NameValue> names, const char* text, uint32_t& value)
{
    for (const NameValue& entry : names)
        if (AsciiEqualsNoCase(text, entry.name)) {
            value = entry.value;
            return true;
        }
    return false;
}

float Real(const char* text)
{
    return static_cast<float>(ParseLeadingDouble(text));
}

// Degrees per second to radians per second, with the list format's own value of two pi.
constexpr float kDegreesToTurns = 0.0027777778f;
constexpr float kTwoPi = 6.283134f;

} // namespace

TextureStageFactory::TextureStageFactory()
{
    // Registers each keyword under its table index, the id Execute later receives.
    for (int id = 0; id < kKeywordCount; ++id)
        AddToken(kKeywords[id].keyword, id);
    g_factory = this;
}

TextureStageFactory::~TextureStageFactory()
{
    // Only the registered factory clears the pointer, so destroying an older one leaves a newer
    // one reachable.
    if (g_factory == this)
        g_factory = nullptr;
    // The map owns its records, which came from MyMem and have to go back to it. Deleting a record
    // also frees its animation.
    if (MyMem* memory = MyMem::Get())
        for (auto& [name, stage] : m_stages)
            memory->Delete(stage);
    m_stages.clear();
    m_list.reset();
}

TextureStageFactory* TextureStageFactory::Get()
{
    return g_factory;
}

// Returns a known record at once, otherwise replays its section of the "stages" list through
// Execute, which fills the map. The factory keeps ownership of the record. A name that still isn't
// there gives null and is not remembered, so the next request replays the section again.
TextureStage* TextureStageFactory::GetStage(InternedName name)
{
    auto found = m_stages.find(name);
    if (found != m_stages.end())
        return found->second;
    // The list is opened at the first name not yet in the map and kept for later ones.
    if (!m_list)
        m_list = std::make_unique<AsciiDatabase>("stages");
    m_list->ExecuteSection(name, this);
    // The replay may have added the record, so the earlier search result is out of date.
    found = m_stages.find(name);
    return found != m_stages.end() ? found->second : nullptr;
}

// Handles one keyword line, with the keyword in argv[0] and its values after it. Lines between
// begin and end write to m_current. Every path returns true, so skipped lines and unreadable
// values don't show in the result.
bool TextureStageFactory::Execute(int id, int argc, const char* const* argv)
{
    if (id < 0 || id >= kKeywordCount)
        return true;
    if (id == kVersion)
        return true;
    if (id == kEnd) {
        m_current = nullptr;
        return true;
    }
    if (id == kBegin) {
        // Closes the open record first, so after a malformed begin the following lines are ignored
        // and don't change the previous record.
        m_current = nullptr;
        if (argc != 2)
            return true;
        const InternedName name(argv[1]);
        const auto found = m_stages.find(name);
        if (found != m_stages.end()) {
            // The record is emptied in place and not replaced, so pointers to it held by materials
            // stay valid. A repeated block therefore starts from the defaults and doesn't add to
            // the earlier values.
            found->second->Reset();
            m_current = found->second;
            return true;
        }
        MyMem* memory = MyMem::Get();
        TextureStage* stage = memory ? memory->New<TextureStage>(name) : nullptr;
        if (stage)
            m_stages.emplace(name, stage);
        // Null without a memory manager; the block's remaining lines are then skipped.
        m_current = stage;
        return true;
    }

    const KeywordEntry& entry = kKeywords[id];
    TextureStage* stage = m_current;
    // Drops lines outside a block and lines with the wrong number of values. Begin, end and
    // version have returned by now, so their table counts aren't checked here.
    if (!stage || argc != entry.argc)
        return true;

    switch (id) {
    case kTexGen:
        // The flags are set only once the animation exists, so stageFlags never announces a
        // missing one. Of the six values only the first two, the speeds, are read.
        if (TexGen* animation = stage->EnsureTexGen()) {
            animation->speedU = Real(argv[1]);
            animation->speedV = Real(argv[2]);
            animation->genFlags |= TexGen::kScroll;
            stage->stageFlags |= TextureStage::kHasScroll;
        }
        return true;
    case kTransform:
        if (TexGen* animation = stage->EnsureTexGen()) {
            // Sixteen values row by row: i = 6 reads argv[7] into row 1, column 2.
            for (int i = 0; i < 16; ++i)
                animation->fixedMatrix.m[i / 4][i % 4] = Real(argv[1 + i]);
            animation->genFlags |= TexGen::kFixedMatrix;
            stage->stageFlags |= TextureStage::kHasFixedMatrix;
        }
        return true;
    case kRotate:
        if (TexGen* animation = stage->EnsureTexGen()) {
            // 90 degrees per second becomes 0.25 turns and then about 1.5708 radians per second.
            animation->rotateRate = Real(argv[1]) * kDegreesToTurns * kTwoPi;
            animation->centerU = Real(argv[2]);
            animation->centerV = Real(argv[3]);
            // Rotation starts from zero again, also when a block holds the keyword twice.
            animation->angle = 0.0f;
            animation->genFlags |= TexGen::kRotate;
            stage->stageFlags |= TextureStage::kHasRotation;
        }
        return true;
    default:
        break;
    }

    switch (entry.kind) {
    case ValueKind::Real:
        stage->*entry.real = Real(argv[1]);
        break;
    case ValueKind::Integer:
        // The cast wraps negative input: -1 is stored as 0xFFFFFFFF.
        stage->*entry.word = static_cast<uint32_t>(ParseLeadingInt(argv[1]));
        break;
    case ValueKind::Hex:
        stage->*entry.word = ParseHexPrefix(argv[1]);
        break;
    default: {
        uint32_t value = 0;
        // The remaining kinds go by name. An unknown word is logged and the field keeps its value,
        // which is the default unless an earlier line of the block set it.
        if (LookUp(NamesOf(entry.kind), argv[1], value))
            stage->*entry.word = value;
        else
            EngineLogPrintf(GetEngineLog(), "Unable to parse arg %s for %s\n", argv[1], argv[0]);
        break;
    }
    }
    return true;
}
