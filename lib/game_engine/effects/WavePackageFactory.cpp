// The wave list keywords and the lookup of wave lists.
#include "game_engine/effects/WavePackageFactory.h"

#include "game_engine/effects/WavePackage.h"
#include "game_engine/render/AsciiDatabase.h"

// Builds wave lists from keyword lines and hands them out by name. A lookup that misses replays
// the list's section with this factory as handler, so Execute fills the map that the lookup then
// searches again. The current package links the lines of one section, so wav_begin must precede
// its wav_file lines.
WavePackageFactory::WavePackageFactory()
{
    AddToken("wav_begin", kBegin);
    AddToken("wav_file", kFile);
    AddToken("wav_end", kEnd);
}

WavePackageFactory::~WavePackageFactory()
{
    // The map holds owning raw pointers, so each package is deleted here.
    for (auto& [name, package] : m_packages)
        delete package;
    m_packages.clear();
}

bool WavePackageFactory::Execute(int id, int argc, const char* const* argv)
{
    switch (id) {
    case kBegin: {
        if (argc != 2)
            return true;
        const InternedName name(argv[1]);
        // The reference is to the map's own slot, null for a new name and filled just below.
        WavePackage*& package = m_packages[name];
        // Emptying the package instead of replacing it keeps pointers held by callers valid.
        if (package)
            package->files.clear();
        else
            package = new WavePackage(name);
        m_current = package;
        return true;
    }
    case kFile:
        if (argc == 2 && m_current)
            m_current->files.emplace_back(argv[1]);
        return true;
    case kEnd:
        m_current = nullptr;
        return true;
    default:
        return false;
    }
}

WavePackage* WavePackageFactory::FindWavePackage(InternedName name)
{
    auto found = m_packages.find(name);
    if (found != m_packages.end())
        return found->second;
    if (!m_list)
        m_list = std::make_unique<AsciiDatabase>(kListName);
    m_list->ExecuteSection(name, this);
    // A section that never reaches its wav_end must not leave a package open for later lines.
    m_current = nullptr;
    // The section may not have defined this name, so the map decides. A miss is not remembered:
    // the next request replays the section.
    found = m_packages.find(name);
    return found != m_packages.end() ? found->second : nullptr;
}
