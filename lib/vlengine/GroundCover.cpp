// The ground cover: the "df_" commands, flora definitions parsed from resources, and noise picking.
#include "vlengine/GroundCover.h"

#include "utils/CommandParser.h"
#include "utils/Resource.h"
#include "utils/ResourceDatabase.h"
#include "utils/ScriptRunGuard.h"
#include "vlengine/WorldEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <strings.h>

namespace {

// Keeps weighted flora lists per surface type, parses flora definitions from resources on request,
// and picks a flora for a ground cell by noise. The constructor registers the commands and runs
// the script, whose lines come back through CommandCallback; m_current carries the open
// distribution from "df_begin" to "df_end". PickFlora and PickMeshFlora then look the surface up
// and pass a noise value to FloraDistribution::Pick. The name they give can be handed to GetFlora,
// which answers null for "null" and otherwise parses the definition once and keeps it.
GroundCover* g_instance = nullptr;

// The index of a name is the id it is registered with, so the order must match the Command enum.
constexpr const char* kCommandNames[4] = {"df_begin", "df_flora", "df_mesh", "df_end"};
// The noise coordinates of a ground cell: the cell times this.
constexpr float kCellToNoise = 0.00125f;

// A property that can't be read gives an empty list, which callers tell apart by size alone.
std::vector<InternedName> Values(const Resource& resource, const char* property)
{
    std::vector<InternedName> values;
    if (!resource.GetPropertyValues(InternedName(property), values))
        values.clear();
    return values;
}

} // namespace

GroundCover* GroundCover::Instance()
{
    return g_instance;
}

GroundCover::GroundCover(WorldEngine* engine, ResourceDatabase* database)
    : m_engine(engine), m_database(database), m_meshCache(engine)
{
    // The tokens must be registered before the script below runs, since its lines reach
    // CommandCallback by these ids.
    for (int id = 0; id < 4; ++id)
        AddToken(InternedName(kCommandNames[id]), id);
    FloraMeshCache::SetInstance(&m_meshCache);
    // The first instance stays the one Instance() gives; a later one leaves it alone, and the
    // destructor clears the pointer for its owner alone.
    if (g_instance == nullptr)
        g_instance = this;
    if (CommandParser* parser = CommandParser::Global()) {
        const ScriptRunGuard guard(nullptr, parser, this, nullptr);
        parser->Execute("batch distribution.lst");
    }
}

GroundCover::~GroundCover()
{
    if (FloraMeshCache::Instance() == &m_meshCache)
        FloraMeshCache::SetInstance(nullptr);
    if (g_instance == this)
        g_instance = nullptr;
}

void GroundCover::CommandCallback(int id, const std::vector<std::string>& args)
{
    const size_t tokens = args.size();
    switch (id) {
    case kBegin:
        // The command name counts as a token, so this is "df_begin" with one argument.
        if (tokens == 2) {
            const InternedName name(args[1].c_str());
            // A reference to the map slot: a second "df_begin" for the same surface replaces the
            // earlier distribution, and m_current moves to the new one at once.
            auto& entry = m_distributions[name];
            entry = std::make_unique<FloraDistribution>(name);
            m_current = entry.get();
        }
        return;
    case kFlora:
    case kMesh:
        // Entries outside a begin and end pair are dropped. A weight that is not a number reads as
        // 0.
        if (tokens == 3 && m_current != nullptr) {
            FloraChoice choice;
            choice.name = InternedName(args[1].c_str());
            choice.weight = std::atoi(args[2].c_str());
            (id == kFlora ? m_current->flora : m_current->meshes).push_back(choice);
        }
        return;
    case kEnd:
        // Normalize runs here and nowhere else in this class, once all the weights are known.
        if (m_current != nullptr) {
            m_current->Normalize();
            m_current = nullptr;
        }
        return;
    default:
        return;
    }
}

const FloraDistribution* GroundCover::FindDistribution(InternedName name) const
{
    const auto found = m_distributions.find(name);
    return found != m_distributions.end() ? found->second.get() : nullptr;
}

ResourceDatabase* GroundCover::Database()
{
    // m_database stays null until the first parse when the constructor got none, which ReloadFlora
    // uses to see that there is nothing to read again.
    if (m_database == nullptr) {
        m_ownedDatabase = std::make_unique<ResourceDatabase>(InternedName("groundcover"));
        m_database = m_ownedDatabase.get();
    }
    return m_database;
}

FloraDefinition* GroundCover::GetFlora(InternedName name)
{
    for (const char* none : {"null", "base", "road", "lakebed"})
        if (strcasecmp(name.Text(), none) == 0)
            return nullptr;
    // The entry is kept even when no resource is found, so a missing flora is searched for once
    // and then answers with its defaults.
    std::unique_ptr<FloraDefinition>& entry = m_flora[name];
    if (!entry) {
        entry = std::make_unique<FloraDefinition>(name);
        ParseFlora(*entry);
    }
    return entry.get();
}

void GroundCover::ReloadFlora()
{
    if (m_database == nullptr)
        return;
    // Parses into the existing objects, so pointers handed out by GetFlora stay valid across a
    // reload.
    for (auto& [name, flora] : m_flora)
        ParseFlora(*flora);
}

void GroundCover::ParseFlora(FloraDefinition& flora)
{
    // Comes first so that a property the resource lacks holds its default, also on a reload.
    flora.ApplyDefaults();
    const Resource* resource = Database() != nullptr ? m_database->Find(flora.name) : nullptr;
    if (resource != nullptr) {
        const std::vector<InternedName> detail = Values(*resource, "detail_mesh");
        // Without exactly two values here the numbered mesh properties are not read at all.
        if (detail.size() == 2) {
            flora.detailMaterialName = detail[0];
            flora.meshDensity.Parse(detail[1].Text());
            flora.meshCount = 0;
            for (int k = 0; k < FloraDefinition::kMaxMeshes; ++k) {
                char property[16];
                // Properties count from 1 and slots from 0: "mesh1" fills slot 0. The first
                // missing number ends the list, so "mesh3" without "mesh2" is not reached.
                std::snprintf(property, sizeof(property), "mesh%d", k + 1);
                if (!resource->HasProperty(InternedName(property)))
                    break;
                const std::vector<InternedName> mesh = Values(*resource, property);
                // Set before the size check, so an entry with too few values still counts and
                // later meshes keep their slot numbers.
                flora.meshCount = k + 1;
                if (mesh.size() < 3)
                    continue;
                flora.meshes[k] = m_meshCache.Get(mesh[0]);
                flora.meshScale[k].Parse(mesh[1].Text());
                flora.meshHeight[k].Parse(mesh[2].Text());
                flora.meshLighting[k] = mesh.size() == 4 ? std::atoi(mesh[3].Text()) : 0;
            }
        }

        int cellCount = flora.cellCount;
        // The clamp bounds the loops over the cells below.
        if (resource->GetIntProperty(InternedName("cellcount"), cellCount))
            flora.cellCount = std::clamp(cellCount, 0, FloraDefinition::kMaxCells);
        InternedName texture;
        flora.materialName = resource->GetProperty(InternedName("texture"), texture) ? texture : flora.name;
        InternedName density;
        if (resource->GetProperty(InternedName("density"), density))
            flora.density.Parse(density.Text());

        const size_t cells = size_t(flora.cellCount);
        const std::vector<InternedName> width = Values(*resource, "width");
        const std::vector<InternedName> height = Values(*resource, "height");
        const std::vector<InternedName> cross = Values(*resource, "cross");
        const std::vector<InternedName> distribution = Values(*resource, "distribution");
        // A list of cell values is used only when it has one value for each cell; otherwise the
        // defaults stay.
        for (size_t k = 0; cells != 0 && width.size() == cells && k < cells; ++k)
            flora.width[k].Parse(width[k].Text());
        for (size_t k = 0; cells != 0 && height.size() == cells && k < cells; ++k)
            flora.height[k].Parse(height[k].Text());
        for (size_t k = 0; cells != 0 && cross.size() == cells && k < cells; ++k)
            flora.cross[k] = std::atoi(cross[k].Text()) != 0;
        if (distribution.size() == cells) {
            int entry = 0;
            for (size_t k = 0; k < cells && entry < 256; ++k) {
                // Turns percentages into shares of the 256 table entries, rounded down. Shares of
                // 50, 30 and 20 give 128, 76 and 51 entries, 255 in all, and the loop after this
                // one gives the last entry to cell 0. The 64-bit product can't overflow, and
                // shares adding up to more than 100 stop at the end of the table.
                const int64_t share = int64_t(std::atoi(distribution[k].Text())) * 256 / 100;
                for (int64_t n = 0; n < share && entry < 256; ++n)
                    flora.cellTable[entry++] = uint8_t(k);
            }
            for (; entry < 256; ++entry)
                flora.cellTable[entry] = 0;
        }
    }
    // A single cell spans the whole texture, whatever was set before; this also holds when no
    // resource was found.
    if (flora.cellCount == 1) {
        flora.cellWidth = flora.cellHeight = 1.0f;
        std::fill(std::begin(flora.cellU), std::end(flora.cellU), 0.0f);
        std::fill(std::begin(flora.cellV), std::end(flora.cellV), 0.0f);
    }
    // Must follow the parsing, which settles both material names.
    if (m_engine != nullptr) {
        flora.material = m_engine->LocateMaterial(flora.materialName);
        flora.detailMaterial = m_engine->LocateMaterial(flora.detailMaterialName);
    }
}

InternedName GroundCover::Pick(GradientNoise& noise, bool meshes, InternedName surface, int32_t cellX,
                               int32_t cellY)
{
    const FloraDistribution* distribution = FindDistribution(surface);
    if (distribution == nullptr)
        return InternedName("null");
    const std::vector<FloraChoice>& choices = meshes ? distribution->meshes : distribution->flora;
    if (choices.empty())
        return InternedName("null");
    // Adjacent cells lie only 0.00125 apart in noise space, so the noise changes slowly from cell
    // to cell; cell 800 is at 1.0.
    float point[2] = {float(cellX) * kCellToNoise, float(cellY) * kCellToNoise};
    const float n = noise.FractalNoise2(point);
    // Maps noise of -0.5 to 0, 0 to 128 and 0.5 to 256.
    return FloraDistribution::Pick(choices, int32_t(std::lround((n + 0.5f) * 256.0f)));
}

InternedName GroundCover::PickFlora(InternedName surface, int32_t cellX, int32_t cellY)
{
    // Flora and mesh flora use generators with different settings, so the two choices for a cell
    // don't simply follow each other.
    return Pick(m_floraNoise, false, surface, cellX, cellY);
}

InternedName GroundCover::PickMeshFlora(InternedName surface, int32_t cellX, int32_t cellY)
{
    return Pick(m_meshNoise, true, surface, cellX, cellY);
}
