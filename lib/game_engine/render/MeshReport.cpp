// The mesh-system report's text and statistics, and its texture report.
#include "game_engine/render/MeshReport.h"

#include "game_engine/mesh/MeshFactory.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/render/MaterialFactory.h"
#include "game_engine/render/TextureBase.h"
#include "game_engine/render/TextureType.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// Gathers the text, memory statistics and texture list of one mesh system. Run clears the previous
// results, passes this object to the system's Report to be filled, and then adds up the textures.
// Build also writes the texture table and returns the text, while Measure skips the table. Both
// return references into this object, so the next run overwrites what they gave out.
constexpr const char* kRuler = "===================================================================\r\n";
constexpr const char* kWideRuler =
    "=========================================================================\r\n";

} // namespace

int32_t TextureUse::Width() const
{
    return base ? TextureTypeWidth(base->type) : 0;
}

int32_t TextureUse::Height() const
{
    return base ? TextureTypeHeight(base->type) : 0;
}

const char* TextureUse::TypeName() const
{
    return TextureTypeName(base ? base->type : 0);
}

const char* TextureUse::PriorityName() const
{
    return DownsamplePriorityName(base ? base->priority : 0);
}

const std::string& MeshReport::Build(InternedName meshSystemName, int32_t* out)
{
    Run(meshSystemName, true);
    // The caller's array must have room for the whole statistics array.
    if (out)
        std::memcpy(out, statistics, sizeof(statistics));
    return m_text;
}

const MeshReport& MeshReport::Measure(InternedName meshSystemName)
{
    Run(meshSystemName, false);
    return *this;
}

void MeshReport::Run(InternedName meshSystemName, bool withTextureReport)
{
    std::memset(statistics, 0, sizeof(statistics));
    name = meshSystemName;
    m_text.clear();
    m_cut = false;
    m_textureUses.clear();

    bool newlyLoaded = false;
    MeshFactory* factory = MeshFactory::Get();
    // With no factory or no such system the text stays empty and every statistic stays zero.
    if (MeshSystem* system = factory ? factory->GetMeshSystem(meshSystemName, newlyLoaded) : nullptr)
        system->Report(*this);

    statistics[kUniqueTextures] = int32_t(m_textureUses.size());
    if (!m_textureUses.empty()) {
        if (withTextureReport)
            AppendTextureReport();
        for (const TextureUse& use : m_textureUses) {
            statistics[kTextureMemory] += use.size;
            // Stage 0 counts as base texture memory and every other stage as lightmap memory.
            statistics[use.stage == 0 ? kBaseTextureMemory : kLightmapMemory] += use.size;
        }
        m_textureUses.clear();
    }
    // The base and lightmap figures are left out because the texture figure already contains them.
    statistics[kTotalMemory] =
        statistics[kVertexMemory] + statistics[kFurtherMemory] + statistics[kTextureMemory];
}

void MeshReport::AppendTextureReport()
{
    // By name, then stage: the same system always reports in the same order.
    std::sort(m_textureUses.begin(), m_textureUses.end(), [](const TextureUse& a, const TextureUse& b) {
        const int order = std::strcmp(a.name.Text(), b.name.Text());
        return order != 0 ? order < 0 : a.stage < b.stage;
    });
    Append("%s", kRuler);
    Append("Texture report contains %d unique textures.\r\n", int(m_textureUses.size()));
    Append("%s", kRuler);
    int64_t total = 0, baseTotal = 0, lightmaps = 0;
    int number = 1;
    for (const TextureUse& use : m_textureUses) {
        Append(
            "Texture: %15s %30s (%4d) : Width: %3d Height: %3d Format: %20s Priority: %10s Stage: %d Used: "
            "%2d times\r\n",
            FormatThousands(use.size).c_str(), use.name.Text(), number++, use.Width(), use.Height(),
            use.TypeName(), use.PriorityName(), use.stage, use.uses);
        total += use.size;
        (use.stage == 0 ? baseTotal : lightmaps) += use.size;
    }
    Append("%s", kWideRuler);
    Append("Texture Memory Used: %s\r\n", FormatThousands(total).c_str());
    Append("Base Textures:       %s\r\n", FormatThousands(baseTotal).c_str());
    Append("LightMaps:           %s\r\n", FormatThousands(lightmaps).c_str());
    Append("%s\r\n", kWideRuler);
}

void MeshReport::Append(const char* format, ...)
{
    char line[kLineCapacity];
    va_list arguments;
    va_start(arguments, format);
    const int written = std::vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    // The formatter reports the full length even when it cut the line, so the count is limited to
    // what the buffer holds without its terminator.
    if (written >= 0)
        AppendBytes(line, std::min(size_t(written), sizeof(line) - 1));
}

void MeshReport::AppendText(const std::string& text)
{
    AppendBytes(text.data(), text.size());
}

void MeshReport::AppendBytes(const char* bytes, size_t length)
{
    if (m_cut)
        return;
    // Room for the marker is reserved on every append, so it still fits when the text is cut. A
    // piece that does not fit is dropped whole, and everything after it is dropped too, even if
    // short enough.
    if (m_text.size() + length + std::strlen(kCutMarker) > kTextCapacity) {
        m_text.append(kCutMarker);
        m_cut = true;
        return;
    }
    m_text.append(bytes, length);
}

std::string MeshReport::FormatThousands(int64_t number)
{
    const std::string digits = std::to_string(number < 0 ? -number : number);
    std::string out = number < 0 ? "-" : "";
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three. For 1234567
        // that is before the second digit (6 left) and the fifth (3 left), giving "1,234,567". The
        // test on i keeps 123456 from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

void MeshReport::AddMaterialTextures(const char* materialName)
{
    // A material's stages keep no texture-use records to hand out, so a listed material adds nothing.
    if (MaterialFactory* materials = MaterialFactory::Get())
        (void)materials->FindMaterial(InternedName(materialName));
}

void MeshReport::AddTextureUse(const TextureUse& use)
{
    // Textures are matched by name alone. A repeat only raises the use count, so the size is
    // counted once and the stage of the first use decides whether it is base or lightmap memory.
    for (TextureUse& listed : m_textureUses)
        if (listed.name == use.name) {
            ++listed.uses;
            return;
        }
    m_textureUses.push_back(use);
}
