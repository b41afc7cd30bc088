// A settings file kept parsed between calls: read and parsed once, and again only when the file on disk
// has changed since.
#pragma once

#include "platform/sys/PrivateProfileDocument.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct stat;

namespace platform {

// The operations of PrivateProfile.h on one file. Every call first compares the file's identity, size and
// times with those of the copy it holds (one stat, no open) and reads the file again when they differ; a
// missing file reads as empty. A file changed within the last two seconds before it was read could change
// again without its times showing it, so such a copy is used once and the file read again at the next call
// until it has settled. The copy written by a write is the file's new contents.
class PrivateProfileCache {
public:
    // Nanoseconds since the epoch, as file times count them.
    using WallClock = int64_t (*)();

    explicit PrivateProfileCache(std::string path) : m_path(std::move(path)) {}

    // The clock that file times are compared with to tell whether a file has settled: the system's unless a
    // test installs its own (null restores the system's). Returns the previous one.
    static WallClock SetWallClock(WallClock clock);

    const std::string& Path() const { return m_path; }

    bool ReadValue(const std::string& section, const std::string& key, std::string& value);
    std::vector<std::string> ReadSectionNames();
    std::vector<std::pair<std::string, std::string>> ReadSection(const std::string& section);

    // As WriteProfileValue, DeleteProfileKey and DeleteProfileSection.
    bool WriteValue(const std::string& section, const std::string& key, const std::string& value);
    bool DeleteKey(const std::string& section, const std::string& key);
    bool DeleteSection(const std::string& section);

    // Between BeginPass and EndPass (which nest) the file is checked only at the first call, so that the
    // many reads of one load cost one check and see one state of the file.
    void BeginPass() { ++m_passDepth; }
    void EndPass();

    // Between BeginBatch and EndBatch (which nest, and make a pass) writes and deletions change the held copy
    // only; the last EndBatch writes the file once when anything changed, and says whether that write
    // succeeded.
    void BeginBatch();
    bool EndBatch();

    // How many times the file has been read and parsed, and written.
    uint64_t Loads() const { return m_loads; }
    uint64_t Stores() const { return m_stores; }

private:
    // What tells one state of the file from another.
    struct Stamp {
        bool exists = false;
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = 0;
        int64_t modifiedNs = 0;
        int64_t changedNs = 0;
        bool operator==(const Stamp&) const = default;
    };

    // The file's contents as they are now.
    const PrivateProfileDocument& Current();
    void Load();
    // Writes the changed copy over the file; false, forgetting the copy, when it cannot be written.
    bool Store(PrivateProfileDocument document);
    static Stamp StampOf(const std::string& path);
    static Stamp StampFrom(const struct stat& info);

    std::string m_path;
    PrivateProfileDocument m_document;
    Stamp m_stamp;
    bool m_held = false;
    bool m_settled = false;
    int m_passDepth = 0;
    bool m_checkedInPass = false;
    uint64_t m_loads = 0;
    uint64_t m_stores = 0;
    int m_batchDepth = 0;
    bool m_batchChanged = false;
};

} // namespace platform
