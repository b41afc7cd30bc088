// The shared results the engine's list and text members hand out, each replaced by the next call.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// Kept per engine: a new engine starts them again. A caller reads a result before its next call of any
// member sharing it.
struct EngineResultLists {
    uint32_t generation = 0;
    // The list array of mesh names, sections, skeletons and tracks, ended by a null entry.
    std::vector<const char*> list;
    std::vector<const char*> materialNames;
    std::vector<const char*> boneNames;
    std::string sectionInfo;
    std::string boneInfo;
    std::string meshStateInfo;
    InternedName meshSystemName{"null"};
    InternedName meshSequenceName{"null"};
    InternedName meshStateName{"null"};
    bool skipFatTriangles = false;
    // Bit 0 traces the sequences' creation, release, drawing and attachment to the engine log, bit 1 their
    // pose setters.
    uint32_t traceSwitches = 0;
    // The animation-system handle records CreateAnimationSystem made, which ReleaseAnimationSystem frees.
    std::set<EngineHandle*> animationSystemHandles;

    // Copies at most capacity entries into the array, then the end marker; count is what was copied. Null
    // (the array emptied) when there is nothing.
    static const char* const* Fill(std::vector<const char*>& array, const std::vector<const char*>& from,
                                   int32_t capacity, int32_t& count);
};

EngineResultLists& EngineResults();
