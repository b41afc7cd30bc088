// Enumerates the regular files of one directory, with lower-cased names, optionally through a wildcard
// filter.
#pragma once

#include "platform/sys/FileSystem.h"

#include <cstddef>
#include <string>
#include <vector>

class WildcardPattern;

class FileFinder {
public:
    // Lists the directory, or the process's current directory when it is null. The filter is not owned.
    explicit FileFinder(WildcardPattern* filter = nullptr, const char* directory = nullptr);

    // The first or next regular file whose name doesn't begin with "." and, with a filter, whose lower-cased
    // name the filter matches; the name is given lower-cased (ASCII letters only). False when none is left.
    bool First(std::string& name);
    bool Next(std::string& name);
    // The name of the file last yielded, spelt as it stands on disk: the one to open it by.
    const std::string& RealName() const { return m_realName; }

    // Collects the lower-cased names of every file; returns how many were added.
    std::size_t ListAll(std::vector<std::string>& names);

private:
    WildcardPattern* m_filter;
    std::string m_directory;
    platform::DirectoryReader m_reader;
    bool m_more = false;
    std::string m_realName;
};

// Deletes every file of the process's current directory that a wildcard pattern matches, or the one file a
// plain name names.
void DeleteMatchingFiles(const char* pattern);
