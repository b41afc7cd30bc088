// Directory enumeration with lower-cased names and an optional wildcard filter.
#include "utils/FileFinder.h"

#include "utils/AsciiCase.h"
#include "utils/DebugTrace.h"
#include "utils/OutputLog.h"
#include "utils/WildcardPattern.h"

// Walks one directory and yields its regular files one by one: First opens the reader and hands
// over to Next, which skips entries until one passes and keeps its on-disk spelling for RealName.
// Next yields nothing before First has run, since m_more starts out false. ListAll and
// DeleteMatchingFiles are loops over this pair.
FileFinder::FileFinder(WildcardPattern* filter, const char* directory)
    : m_filter(filter), m_directory(directory != nullptr ? directory : ".")
{
}

bool FileFinder::First(std::string& name)
{
    m_more = m_reader.Open(m_directory);
    return Next(name);
}

bool FileFinder::Next(std::string& name)
{
    platform::DirectoryEntry entry;
    while (m_more) {
        if (!m_reader.Next(entry)) {
            m_reader.Close();
            m_more = false;
            break;
        }
        if (entry.name.empty() || entry.name[0] == '.' || entry.type != platform::EntryType::Regular)
            continue;
        std::string lower = AsciiLowerCopy(entry.name);
        if (m_filter != nullptr && !m_filter->Matches(lower.c_str()))
            continue;
        m_realName = std::move(entry.name);
        name = std::move(lower);
        return true;
    }
    return false;
}

std::size_t FileFinder::ListAll(std::vector<std::string>& names)
{
    std::size_t count = 0;
    std::string name;
    for (bool found = First(name); found; found = Next(name)) {
        names.push_back(name);
        ++count;
    }
    return count;
}

void DeleteMatchingFiles(const char* pattern)
{
    if (pattern == nullptr)
        return;
    WildcardPattern wildcard(pattern);
    // A plain name skips the finder and its filtering, so a name beginning with a dot can be
    // passed on here, while a pattern never reaches such files.
    if (!wildcard.HasWildcard()) {
        DebugPrint(GetOutputLog(), "Deleting file %s\n", pattern);
        platform::RemoveFile(pattern);
        return;
    }
    FileFinder finder(&wildcard);
    std::string name;
    for (bool found = finder.First(name); found; found = finder.Next(name)) {
        DebugPrint(GetOutputLog(), "Deleting file %s\n", finder.RealName().c_str());
        // The lower-cased name may not exist on a case-sensitive file system, so the file is
        // removed by its real spelling.
        platform::RemoveFile(finder.RealName());
    }
}
