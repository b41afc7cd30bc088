// Writing a material back out as the keyword text that defines it.
#include "game_engine/render/Material.h"

#include "game_engine/anim/Anim.h"
#include "game_engine/render/LightingProperties.h"
#include "game_engine/render/RenderState.h"
#include "game_engine/render/ShaderFactory.h"
#include "game_engine/render/TextureStage.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Appends one formatted line, however long its names are.
void AppendLine(std::string& text, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Rebuilds the keyword text of a material from its present fields, in a form
// MaterialFactory::Execute can read back. Dissassemble appends line after line to the caller's
// string, which it does not clear, and leaves the stages to WriteStage. AppendLine formats each
// line into a small buffer and goes to the heap only for long ones.
void AppendLine(std::string& text, const char* format, ...)
{
    char small[256];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(small, sizeof small, format, arguments);
    va_end(arguments);
    if (length < 0)
        return;
    // The length returned excludes the terminator, so 255 characters still fit and 256 take the
    // long path.
    if (size_t(length) < sizeof small) {
        text.append(small, size_t(length));
        return;
    }
    std::string large(size_t(length) + 1, '\0');
    // The first formatting used up the argument list, so it has to be started again for the
    // second.
    va_start(arguments, format);
    std::vsnprintf(large.data(), large.size(), format, arguments);
    va_end(arguments);
    text.append(large.data(), size_t(length));
}

bool IsDisabledRecord(const TextureStage* record)
{
    if (!record)
        return true;
    const char* name = record->name.Text();
    // Matches "disable1" to "disable4" exactly; "disable" and "disable12" fail. The tests run left
    // to right, so the ninth character is read only once the eighth is known to be a digit.
    return std::strncmp(name, "disable", 7) == 0 && name[7] >= '1' && name[7] <= '4' && name[8] == '\0';
}

void WriteStage(std::string& text, const MaterialStage& stage, int number)
{
    // A disabled stage writes nothing, not even its source.
    if (IsDisabledRecord(stage.textureStage))
        return;
    const char* source = stage.SourceName();
    switch (stage.kind) {
    case MaterialStage::kTexture:
        if (source)
            AppendLine(text, "mat_texture%d %s\n", number, source);
        break;
    case MaterialStage::kAnimation:
        if (source)
            AppendLine(text, "mat_anim%d %s\n", number, source);
        break;
    case MaterialStage::kVideo:
        if (source)
            AppendLine(text, "mat_video%d %s\n", number, source);
        break;
    default:
        AppendLine(text, "mat_none%d\n", number);
        break;
    }
    AppendLine(text, "mat_stage%d %s\n", number, stage.textureStage->name.Text());
}

} // namespace

void Material::Dissassemble(std::string& text)
{
    static const char* const kPipelines[] = {"opaque", "alpha_sort", "alpha_blend", "dynamesh"};

    AppendLine(text, "mat_begin %s\n", name.Text());
    AppendLine(text, "mat_surface %s\n", GetSurfaceTypeName(surfaceType));
    // This changes the material itself, not just the text: an opaque material whose render state
    // sets alpha stays in the alpha-sort pipeline after being written.
    if (pipeline == kOpaque && renderState && (renderState->setMask & RS_ALPHA))
        pipeline = kAlphaSort;
    if (pipeline >= kOpaque && pipeline <= kDynamesh)
        AppendLine(text, "mat_pipeline %s\n", kPipelines[pipeline]);
    // Keys of 16 and above are left out of the text.
    if (sortKey < 16)
        AppendLine(text, "mat_sortkey %d\n", sortKey);
    if (tileRate != 0.0f) {
        // The rate is rounded to two decimals, so 0.333 is read back as 0.33.
        AppendLine(text, "mat_tilerate %0.2f\n", double(tileRate));
        AppendLine(text, "mat_detail %s\n", detailName.Text());
    }
    if (renderState)
        AppendLine(text, "mat_state %s\n", renderState->name.Text());
    if (lighting)
        AppendLine(text, "mat_lighting %s\n", lighting->name.Text());
    if (flags & kNoDownsample)
        AppendLine(text, "mat_nodownsample\n");
    if (flags & kHasAnimOffset)
        AppendLine(text, "mat_anim_offset %d\n", animOffset);
    for (int i = 0; i < kStageCount; ++i)
        WriteStage(text, stages[i], i + 1);
    if (flags & kExplicitLight)
        AppendLine(text, "mat_explicit_light %s\n", explicitLightName.Text());
    AppendLine(text, "mat_global_light %s\n", (flags & kGlobalLight) ? "true" : "false");
    // Written before the vertex shader because reading "mat_vertexshader" looks the shader up with
    // the format set so far.
    AppendLine(text, "mat_vertex_format format%d\n", vertexFormat == 0 ? 0 : (vertexFormat == 1 ? 1 : 2));
    if (vertexShader)
        AppendLine(text, "mat_vertexshader %s\n", vertexShader->name.Text());
    if (pixelShader)
        AppendLine(text, "mat_pixelshader %s\n", pixelShader->name.Text());
    AppendLine(text, "mat_end\n");
}
