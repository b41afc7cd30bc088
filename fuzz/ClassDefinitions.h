// Defines object classes in a resource database as a definitions file's lines do, for the targets that make
// a world's objects.
#pragma once

#include "utils/ResourceDatabase.h"

#include <string>
#include <utility>
#include <vector>

// "add_resource name", then "add_property name key word..." for each property, its value split at spaces as
// the file's reader splits a line.
inline void DefineClassLines(ResourceDatabase& database, const char* name,
                             const std::vector<std::pair<std::string, std::string>>& properties)
{
    database.CommandCallback(ResourceDatabase::kAddResource, {"add_resource", name});
    for (const auto& [key, value] : properties) {
        std::vector<std::string> args{"add_property", name, key};
        size_t start = 0;
        for (size_t end; (end = value.find(' ', start)) != std::string::npos; start = end + 1)
            args.push_back(value.substr(start, end - start));
        args.push_back(value.substr(start));
        database.CommandCallback(ResourceDatabase::kAddProperty, args);
    }
}
