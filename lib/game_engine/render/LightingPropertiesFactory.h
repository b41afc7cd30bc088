// The named lighting-properties records, defined by the "lpc_" keywords of the list "lprops".
#pragma once

#include "game_engine/core/EngineCommandHandler.h"
#include "game_engine/core/MyMemKind.h"
#include "utils/InternedName.h"

#include <map>
#include <memory>

class AsciiDatabase;
class LightingProperties;

// A record is created on its first request by replaying the list's section of that name and lives as long as
// the factory. "lpc_set" needs exactly its four colours and a power; keywords without a current record do
// nothing. Made by the material factory.
class LightingPropertiesFactory : public EngineCommandHandler {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Lightingpropertiesfactory;
    enum Keyword { kBegin = 0, kSet };

    // Registers the keywords and itself as the factory.
    LightingPropertiesFactory();
    ~LightingPropertiesFactory() override;

    // The registered factory, or null.
    static LightingPropertiesFactory* Get();

    // The record of that name; on a miss the list's section of that name is replayed first. Null when the
    // list defines none.
    LightingProperties* GetLightingProperties(InternedName name);

    bool Execute(int id, int argc, const char* const* argv) override;

private:
    LightingProperties* m_current = nullptr;
    std::map<InternedName, LightingProperties*> m_records;
    std::unique_ptr<AsciiDatabase> m_list;
};
