// Loader buffers on the process heap, with counts of the trimmed ones.
#include "utils/Allocator.h"

#include <cstdlib>

namespace {
// Carves a malloc'ed block from front to back, then lets Trim cut it to the part used. m_used only
// grows, and Trim may move or free the block, so pointers from earlier Take calls must not be used
// after it.
int32_t g_trimmedBuffers = 0;
int64_t g_trimmedBytes = 0;
} // namespace

Allocator::Allocator(uint32_t capacity)
    : m_data(static_cast<uint8_t*>(std::malloc(capacity > 0 ? capacity : 1))), m_capacity(capacity)
{
    if (m_data == nullptr)
        m_capacity = 0;
}

Allocator::~Allocator()
{
    std::free(m_data);
    --g_trimmedBuffers;
    g_trimmedBytes -= m_capacity;
}

uint8_t* Allocator::Take(uint32_t count)
{
    // Comparing with the space left, as m_used never exceeds m_capacity, avoids the overflow that
    // m_used + count could have.
    if (count > m_capacity - m_used)
        return nullptr;
    uint8_t* space = m_data + m_used;
    m_used += count;
    return space;
}

void Allocator::Trim()
{
    if (keep)
        return;
    if (m_used != 0) {
        // A failed realloc leaves the old block valid, so m_data is kept.
        if (void* smaller = std::realloc(m_data, m_used))
            m_data = static_cast<uint8_t*>(smaller);
    } else {
        std::free(m_data);
        m_data = nullptr;
    }
    ++g_trimmedBuffers;
    g_trimmedBytes += m_used;
    m_capacity = m_used;
}

int32_t Allocator::TrimmedBuffers()
{
    return g_trimmedBuffers;
}

int64_t Allocator::TrimmedBytes()
{
    return g_trimmedBytes;
}
