// Settings files read once and kept until they change on disk.
#include "platform/sys/PrivateProfileCache.h"

#include "platform/sys/FileAttributes.h"
#include "platform/sys/FileSystem.h"

#include <algorithm>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Longer than the coarsest file-time step of the file systems in use (two seconds), so that a change made
// after the read shows in the times.
constexpr int64_t kSettledNs = 2'000'000'000;

int64_t Nanoseconds(const timespec& time)
{
    return int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

int64_t SystemNowNs()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return Nanoseconds(now);
}

PrivateProfileCache::WallClock g_clock = &SystemNowNs;

} // namespace

PrivateProfileCache::WallClock PrivateProfileCache::SetWallClock(WallClock clock)
{
    const WallClock previous = g_clock;
    g_clock = clock != nullptr ? clock : &SystemNowNs;
    return previous;
}

PrivateProfileCache::Stamp PrivateProfileCache::StampFrom(const struct stat& info)
{
    Stamp stamp;
    stamp.exists = true;
    stamp.device = uint64_t(info.st_dev);
    stamp.inode = uint64_t(info.st_ino);
    stamp.size = int64_t(info.st_size);
    stamp.modifiedNs = Nanoseconds(info.st_mtim);
    stamp.changedNs = Nanoseconds(info.st_ctim);
    return stamp;
}

PrivateProfileCache::Stamp PrivateProfileCache::StampOf(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? StampFrom(info) : Stamp();
}

void PrivateProfileCache::Load()
{
    ++m_loads;
    std::string contents;
    Stamp stamp;
    const int fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        // The times of the very file read, which a rename over the path cannot swap underneath.
        struct stat info {};
        if (::fstat(fd, &info) == 0)
            stamp = StampFrom(info);
        char buffer[8192];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof(buffer));
            if (got <= 0)
                break;
            contents.append(buffer, size_t(got));
        }
        ::close(fd);
    }
    m_document.Parse(contents);
    m_stamp = stamp;
    m_held = true;
    // A missing file has no times to miss a change by; an existing one has settled once its last change
    // lies far enough before this read.
    m_settled = !stamp.exists || g_clock() - std::max(stamp.modifiedNs, stamp.changedNs) > kSettledNs;
}

const PrivateProfileDocument& PrivateProfileCache::Current()
{
    if (m_passDepth > 0 && m_checkedInPass && m_held)
        return m_document;
    if (!m_held || !m_settled || !(StampOf(m_path) == m_stamp))
        Load();
    m_checkedInPass = m_passDepth > 0;
    return m_document;
}

void PrivateProfileCache::EndPass()
{
    if (m_passDepth > 0 && --m_passDepth == 0)
        m_checkedInPass = false;
}

void PrivateProfileCache::BeginBatch()
{
    BeginPass();
    ++m_batchDepth;
}

bool PrivateProfileCache::EndBatch()
{
    bool stored = true;
    if (m_batchDepth > 0 && --m_batchDepth == 0 && m_batchChanged) {
        m_batchChanged = false;
        stored = Store(m_document);
    }
    EndPass();
    return stored;
}

bool PrivateProfileCache::Store(PrivateProfileDocument document)
{
    // Inside a batch the held copy is the file to be.
    if (m_batchDepth > 0) {
        m_document = std::move(document);
        m_batchChanged = true;
        return true;
    }
    ++m_stores;
    const std::string text = document.Text();
    if (!WriteFileReplacing(m_path, text.data(), text.size())) {
        m_held = false;
        return false;
    }
    m_document = std::move(document);
    m_stamp = StampOf(m_path);
    m_held = m_stamp.exists;
    // The file is the one just renamed into place, with the contents just written.
    m_settled = true;
    return true;
}

bool PrivateProfileCache::ReadValue(const std::string& section, const std::string& key, std::string& value)
{
    return Current().FindValue(section, key, value);
}

std::vector<std::string> PrivateProfileCache::ReadSectionNames()
{
    return Current().SectionNames();
}

std::vector<std::pair<std::string, std::string>> PrivateProfileCache::ReadSection(const std::string& section)
{
    return Current().Section(section);
}

bool PrivateProfileCache::WriteValue(const std::string& section, const std::string& key,
                                     const std::string& value)
{
    if (!PrivateProfileDocument::SafeToWrite(section, key, value) || IsReadOnly(m_path))
        return false;
    PrivateProfileDocument document = Current();
    document.SetValue(section, key, value);
    return Store(std::move(document));
}

bool PrivateProfileCache::DeleteKey(const std::string& section, const std::string& key)
{
    if (IsReadOnly(m_path))
        return false;
    PrivateProfileDocument document = Current();
    return document.DeleteKey(section, key) && Store(std::move(document));
}

bool PrivateProfileCache::DeleteSection(const std::string& section)
{
    if (IsReadOnly(m_path))
        return false;
    PrivateProfileDocument document = Current();
    return document.DeleteSection(section) && Store(std::move(document));
}

} // namespace platform
