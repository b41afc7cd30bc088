// The wave lists by name, compiled on first use from the "waves" keyword list.
#pragma once

#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/EngineSingleton.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <map>
#include <memory>

class AsciiDatabase;
class WavePackage;

// Made once at engine start-up. The keywords: "wav_begin name" makes the package current (new, or an
// existing one emptied), "wav_file name" appends to the current package, "wav_end" closes it. A package asked
// for and not yet known is compiled by replaying its section of the list.
class WavePackageFactory : public EngineCommandHandler, public EngineSingleton<WavePackageFactory> {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Wavepackagefactory;
    static constexpr const char* kListName = "waves";
    enum Keyword : int { kBegin = 0, kFile = 1, kEnd = 2 };

    WavePackageFactory();
    ~WavePackageFactory() override;

    bool Execute(int id, int argc, const char* const* argv) override;

    // The package of that name, compiling its section on a miss; null when there is none.
    WavePackage* FindWavePackage(InternedName name);
    size_t GetPackageCount() const { return m_packages.size(); }

private:
    std::map<InternedName, WavePackage*> m_packages;
    std::unique_ptr<AsciiDatabase> m_list;
    WavePackage* m_current = nullptr;
};
