// A private copy of bytes that a fuzz target hands on, bounded so that reading past its end stops the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#define VL_GUARDED_BYTES_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VL_GUARDED_BYTES_ASAN 1
#endif
#endif

#ifndef VL_GUARDED_BYTES_ASAN
#include <sys/mman.h>
#include <unistd.h>
#endif

// Under AddressSanitizer the copy is an exactly sized heap block, checked at both ends. Without it the copy
// ends flush against a page mapped without access, so that an over-read faults at once in any build.
class GuardedBytes {
public:
    GuardedBytes() = default;
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
#ifdef VL_GUARDED_BYTES_ASAN
    // The bytes' new place (never null, also for no bytes), valid until the next Hold.
    const uint8_t* Hold(const uint8_t* data, size_t size)
    {
        m_copy = std::make_unique<uint8_t[]>(size);
        if (size > 0)
            std::memcpy(m_copy.get(), data, size);
        return m_copy.get();
    }

private:
    std::unique_ptr<uint8_t[]> m_copy;
#else
    ~GuardedBytes()
    {
        if (m_base != nullptr)
            munmap(m_base, m_readable + m_page);
    }
    // The bytes' new place, valid until the next Hold; null when no memory could be mapped.
    const uint8_t* Hold(const uint8_t* data, size_t size)
    {
        if (!Reserve(size))
            return nullptr;
        uint8_t* at = m_base + m_readable - size;
        if (size > 0)
            std::memcpy(at, data, size);
        return at;
    }

private:
    bool Reserve(size_t size)
    {
        if (m_page == 0)
            m_page = size_t(sysconf(_SC_PAGESIZE));
        const size_t readable = (size + m_page - 1) / m_page * m_page + m_page;
        if (m_base != nullptr && readable <= m_readable)
            return true;
        if (m_base != nullptr)
            munmap(m_base, m_readable + m_page);
        void* mapping =
            mmap(nullptr, readable + m_page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED) {
            m_base = nullptr;
            m_readable = 0;
            return false;
        }
        m_base = static_cast<uint8_t*>(mapping);
        m_readable = readable;
        mprotect(m_base + m_readable, m_page, PROT_NONE);
        return true;
    }

    uint8_t* m_base = nullptr;
    size_t m_readable = 0;
    size_t m_page = 0;
#endif
};
