// The "mat_" keywords of the material factory.
#include "game_engine/render/Material.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/ShaderFactory.h"
#include "game_engine/render/TextureStage.h"
#include "game_engine/render/TextureStageFactory.h"
#include "utils/AsciiCase.h"
#include "utils/LeadingNumber.h"

#include <iterator>
#include <string>
#include <string_view>

namespace {

// Turns the text commands of a material definition into changes on one material. RegisterKeywords
// hands each row of the table to the command handler, and Execute receives the row's id back with
// the command's words. A begin or select command goes through Begin to choose the material held in
// m_current, the commands after it fill that material, and the end command finishes it and lets it
// go. Order matters inside a definition, because some commands read what earlier ones stored, as
// the vertex shader lookup reads the vertex format.
struct KeywordEntry {
    const char* keyword;
    int id;
};

constexpr KeywordEntry kKeywords[] = {
    {"mat_version", MaterialFactory::kVersion},
    {"mat_begin", MaterialFactory::kBegin},
    {"mat_end", MaterialFactory::kEnd},
    {"mat_select", MaterialFactory::kSelect},
    {"mat_state", MaterialFactory::kState},
    {"mat_stage1", MaterialFactory::kStage1},
    {"mat_stage2", MaterialFactory::kStage1 + 1},
    {"mat_stage3", MaterialFactory::kStage1 + 2},
    {"mat_stage4", MaterialFactory::kStage1 + 3},
    {"mat_anim1", MaterialFactory::kAnim1},
    {"mat_anim2", MaterialFactory::kAnim1 + 1},
    {"mat_anim3", MaterialFactory::kAnim1 + 2},
    {"mat_anim4", MaterialFactory::kAnim1 + 3},
    {"mat_none1", MaterialFactory::kNone1},
    {"mat_none2", MaterialFactory::kNone1 + 1},
    {"mat_none3", MaterialFactory::kNone1 + 2},
    {"mat_none4", MaterialFactory::kNone1 + 3},
    {"mat_video1", MaterialFactory::kVideo1},
    {"mat_video2", MaterialFactory::kVideo1 + 1},
    {"mat_video3", MaterialFactory::kVideo1 + 2},
    {"mat_video4", MaterialFactory::kVideo1 + 3},
    {"mat_texture1", MaterialFactory::kTexture1},
    {"mat_texture2", MaterialFactory::kTexture1 + 1},
    {"mat_texture3", MaterialFactory::kTexture1 + 2},
    {"mat_texture4", MaterialFactory::kTexture1 + 3},
    {"mat_alphablend", MaterialFactory::kAlphaBlend},
    {"mat_sortalpha", MaterialFactory::kSortAlpha},
    {"mat_sortkey", MaterialFactory::kSortKey},
    {"mat_tilerate", MaterialFactory::kTileRate},
    {"mat_detail", MaterialFactory::kDetail},
    {"mat_lighting", MaterialFactory::kLighting},
    {"mat_vertexshader", MaterialFactory::kVertexShader},
    {"mat_pixelshader", MaterialFactory::kPixelShader},
    {"mat_surface", MaterialFactory::kSurface},
    {"mat_dynamesh", MaterialFactory::kDynamesh},
    {"mat_nodownsample", MaterialFactory::kNoDownsample},
    {"mat_pipeline", MaterialFactory::kPipeline},
    {"mat_anim_offset", MaterialFactory::kAnimOffset},
    {"mat_uindex", MaterialFactory::kUIndex},
    {"mat_vindex", MaterialFactory::kVIndex},
    {"mat_global_light", MaterialFactory::kGlobalLight},
    {"mat_explicit_light", MaterialFactory::kExplicitLight},
    {"mat_vertex_format", MaterialFactory::kVertexFormat},
    {"mat_detail_stage", MaterialFactory::kDetailStage},
    {"mat_explicit_sort", MaterialFactory::kExplicitSort},
};
// Stops the build when a keyword is added to the enum without a row here, or the reverse. It
// compares counts only, so two rows sharing one id would still pass.
static_assert(std::size(kKeywords) == MaterialFactory::kKeywordCount);

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Needs "map" and two digits at the very start, with anything after them: "map07_rock" matches,
// "map7" is too short and "map7a" fails on its fifth character. The length test comes first
// because the indexing relies on it.
bool IsTerrainName(std::string_view text)
{
    return text.size() >= 5 && text.substr(0, 3) == "map" && IsDigit(text[3]) && IsDigit(text[4]);
}

// Gives null when no stage factory is registered, so a detail stage command then clears the
// material's detail stage instead of keeping the old one.
TextureStage* FindTextureStage(const char* stageName)
{
    TextureStageFactory* stages = TextureStageFactory::Get();
    return stages ? stages->GetStage(InternedName(stageName)) : nullptr;
}

} // namespace

void MaterialFactory::RegisterKeywords()
{
    for (const KeywordEntry& entry : kKeywords)
        AddToken(entry.keyword, entry.id);
}

bool MaterialFactory::Execute(int id, int argc, const char* const* argv)
{
    // Version, begin and select are handled ahead of the current-material test because they must
    // work while no definition is open.
    if (id == kVersion) {
        if (argc == 2)
            m_version = ParseLeadingDouble(argv[1]);
        return true;
    }
    if (id == kBegin || id == kSelect) {
        if (argc == 2)
            Begin(argv[1]);
        return true;
    }
    Material* m = m_current;
    // A command outside a definition is swallowed: it changes nothing and still counts as handled.
    if (!m)
        return true;
    // A command of n arguments acts only with exactly n.
    auto args = [argc](int n) { return argc == n + 1; };

    // The numbered keywords occupy runs of four consecutive ids, so subtracting the first id of a
    // run gives the zero-based stage. For example, "mat_anim3" has id kAnim1 + 2 and acts on stage
    // 2.
    if (id >= kStage1 && id < kStage1 + 4) {
        const int stage = id - kStage1;
        if (!args(1))
            return true;
        std::string stageName = argv[1];
        // Each stage has its own disabling record, so the plain word gets the one-based stage
        // number added: "mat_stage3 disable" has stage 2 and asks for "disable3". The writer in
        // MaterialText.cpp recognises these same names.
        if (AsciiEqualsNoCase(stageName, "disable"))
            stageName = "disable" + std::to_string(stage + 1);
        m->SetStageTextureStage(stage, stageName.c_str());
        return true;
    }
    if (id >= kAnim1 && id < kAnim1 + 4) {
        if (args(1))
            m->SetStageAnimation(id - kAnim1, argv[1]);
        return true;
    }
    if (id >= kNone1 && id < kNone1 + 4) {
        if (args(0))
            m->SetStageNone(id - kNone1);
        return true;
    }
    if (id >= kVideo1 && id < kVideo1 + 4) {
        if (args(1))
            m->SetStageVideo(id - kVideo1, argv[1]);
        return true;
    }
    if (id >= kTexture1 && id < kTexture1 + 4) {
        if (args(1))
            m->SetStageTexture(id - kTexture1, argv[1]);
        return true;
    }

    switch (id) {
    case kEnd:
        if (!args(0))
            break;
        // Finish runs first so that overlays are redefined from a completed material. The current
        // material is dropped last. A "mat_end" with extra words does none of this and leaves the
        // definition open.
        m->Finish();
        if (RenderCore* core = RenderCore::Get())
            if (core->renderFlags & RenderCore::kExecutingScript)
                RebuildOverlays(m);
        m_current = nullptr;
        break;
    case kState:
        if (args(1))
            m->SetRenderState(argv[1]);
        break;
    case kSortAlpha:
        if (args(0) || args(1)) {
            // The automatic key is taken even when the command brings its own, so both forms call
            // TakeAutomaticSortKey once. "mat_sortalpha 5" stores 5, and "mat_sortalpha" alone
            // stores the automatic key.
            const int32_t automatic = Material::TakeAutomaticSortKey();
            m->pipeline = Material::kAlphaSort;
            m->sortKey = args(1) ? ParseLeadingInt(argv[1]) : automatic;
        }
        break;
    case kSortKey:
        // Sets the key alone; unlike "mat_sortalpha" it leaves the pipeline as it was.
        if (args(1))
            m->sortKey = ParseLeadingInt(argv[1]);
        break;
    case kTileRate:
        if (args(1))
            m->SetTileRate(float(ParseLeadingDouble(argv[1])));
        break;
    case kDetail:
        if (args(1))
            m->SetDetail(argv[1]);
        break;
    case kLighting:
        if (args(1))
            m->SetLighting(argv[1]);
        break;
    case kVertexShader:
        if (args(1)) {
            ShaderFactory* shaders = ShaderFactory::Get();
            // The lookup uses the vertex format the material has at this moment, so
            // "mat_vertex_format" has to come before "mat_vertexshader". A failed lookup stores
            // null and clears the flag, which keeps flag and pointer in step.
            m->vertexShader =
                shaders ? shaders->GetVertexShader(InternedName(argv[1]), m->vertexFormat) : nullptr;
            if (m->vertexShader)
                m->flags |= Material::kVertexShader;
            else
                m->flags &= ~uint32_t(Material::kVertexShader);
        }
        break;
    case kPixelShader:
        if (args(1)) {
            ShaderFactory* shaders = ShaderFactory::Get();
            m->pixelShader = shaders ? shaders->GetPixelShader(InternedName(argv[1])) : nullptr;
        }
        break;
    case kSurface:
        if (args(1)) {
            // A terrain name forces surface type 1 whatever word was given. For other names, a
            // word that yields type 0 leaves the earlier surface type in place.
            if (IsTerrainName(m->name.Text())) {
                m->surfaceType = 1;
            } else if (const int32_t type = GetSurfaceTypeByName(argv[1]); type != 0) {
                m->surfaceType = type;
            }
        }
        break;
    case kNoDownsample:
        if (args(0))
            m->flags |= Material::kNoDownsample;
        break;
    case kPipeline:
        if (args(1)) {
            static const char* const kPipelines[] = {"opaque", "alpha_sort", "alpha_blend", "dynamesh"};
            // The position in the list is the stored value, so the order must match the pipeline
            // constants and the list in Material::Dissassemble. "alpha_blend" gives 2; an unknown
            // word changes nothing.
            for (int i = 0; i < int(std::size(kPipelines)); ++i)
                if (AsciiEqualsNoCase(argv[1], kPipelines[i]))
                    m->pipeline = i;
        }
        break;
    case kAnimOffset:
        if (args(1)) {
            m->animOffset = ParseLeadingInt(argv[1]);
            // The flag mirrors a nonzero offset, so "mat_anim_offset 0" takes back an earlier
            // offset.
            if (m->animOffset != 0)
                m->flags |= Material::kHasAnimOffset;
            else
                m->flags &= ~uint32_t(Material::kHasAnimOffset);
        }
        break;
    case kUIndex:
        if (args(2))
            m->flags |= Material::kUIndex;
        break;
    case kVIndex:
        if (args(2))
            m->flags |= Material::kVIndex;
        break;
    case kGlobalLight:
        if (args(1)) {
            if (AsciiEqualsNoCase(argv[1], "true"))
                m->flags |= Material::kGlobalLight;
            else
                m->flags &= ~uint32_t(Material::kGlobalLight);
        }
        break;
    case kExplicitLight:
        if (args(1)) {
            // Only the name is recorded here. The light pointer is reset with it so that a light
            // belonging to an earlier name is not kept.
            m->explicitLightName = InternedName(argv[1]);
            m->explicitLight = nullptr;
            m->flags |= Material::kExplicitLight;
        }
        break;
    case kVertexFormat:
        if (args(1)) {
            const std::string_view word = argv[1];
            // Any word other than "format0" and "format2", including a misspelt one, selects
            // format 1. The comparison is case-sensitive, unlike that of the pipeline words.
            m->vertexFormat = word == "format0" ? 0 : (word == "format2" ? 2 : 1);
        }
        break;
    case kDetailStage:
        if (args(1))
            m->detailStage = FindTextureStage(argv[1]);
        break;
    case kExplicitSort:
        if (args(1)) {
            m->sortKey = ParseLeadingInt(argv[1]);
            m->flags |= Material::kExplicitSort;
        }
        break;
    default: // mat_alphablend and mat_dynamesh have no effect
        break;
    }
    return true;
}
