// Map contents files of a few objects, written by the contents writer for the zone data's tests.
#pragma once

#include "vlengine/MapContents.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace testkit {

// Objects by mesh name and instance name ("" for none), each at x = its map guid.
inline void WriteMap(const std::string& directory, const char* map,
                     const std::vector<std::pair<const char*, const char*>>& objects)
{
    MapContents contents(map);
    for (const auto& [mesh, instance] : objects) {
        MapObjectRecord record;
        contents.names.emplace_back(mesh);
        record.nameIndex = static_cast<uint16_t>(contents.names.size() - 1);
        if (*instance != '\0') {
            contents.names.emplace_back(instance);
            record.instanceIndex = static_cast<int16_t>(contents.names.size());
        }
        record.position.x = static_cast<float>(contents.objects.size() + 1);
        contents.objects.push_back(record);
    }
    ASSERT_TRUE(contents.Write(directory));
}

} // namespace testkit
