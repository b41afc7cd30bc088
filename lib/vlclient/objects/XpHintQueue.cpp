// The avatar's queue of experience hints.
#include "vlclient/objects/XpHintQueue.h"

#include <algorithm>

// Spreads hint entries over buckets picked by guid modulo the table size, and keeps their total in
// a separate count that every insert and removal has to update. Front and PopFront both scan from
// bucket 0, so they agree on the entry; hints therefore come out in bucket order, not in order of
// arrival. A request for zero buckets still gets one, which keeps the modulo from dividing by
// zero.
XpHintQueue::XpHintQueue(size_t buckets) : m_buckets(std::max<size_t>(buckets, 1))
{
}

void XpHintQueue::Insert(uint16_t guid, InternedName name)
{
    if (m_count + 1 > m_buckets.size())
        Grow();
    std::vector<Entry>& bucket = m_buckets[guid % m_buckets.size()];
    auto same = std::find_if(bucket.begin(), bucket.end(), [guid](const Entry& e) { return e.guid == guid; });
    // With A and B queued for one guid, a new C goes right after A, giving A, C, B.
    bucket.insert(same == bucket.end() ? bucket.begin() : same + 1, Entry{guid, name});
    ++m_count;
}

const XpHintQueue::Entry& XpHintQueue::Front() const
{
    for (const std::vector<Entry>& bucket : m_buckets)
        if (!bucket.empty())
            return bucket.front();
    return m_buckets.front().front(); // not reached: callers test IsEmpty first
}

void XpHintQueue::PopFront()
{
    for (std::vector<Entry>& bucket : m_buckets)
        if (!bucket.empty()) {
            bucket.erase(bucket.begin());
            --m_count;
            return;
        }
}

void XpHintQueue::Clear()
{
    for (std::vector<Entry>& bucket : m_buckets)
        bucket.clear();
    m_count = 0;
}

void XpHintQueue::Grow()
{
    // Each bucket's entries keep their order in the larger table.
    std::vector<std::vector<Entry>> old(m_buckets.size() * 2 + 1);
    // After the swap `old` holds the entries and m_buckets the empty larger table: 101 buckets
    // become 203.
    old.swap(m_buckets);
    for (const std::vector<Entry>& bucket : old)
        for (const Entry& entry : bucket)
            m_buckets[entry.guid % m_buckets.size()].push_back(entry);
}
