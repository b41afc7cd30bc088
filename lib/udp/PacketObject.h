// Reference-counted packet objects: the base, the inline-storage classes and the heap class.
#pragma once

#include <cstdint>
#include <memory>

// Content the transport keeps beyond the call that handed it over. A new object holds one reference.
class PacketObject {
public:
    PacketObject(const PacketObject&) = delete;
    PacketObject& operator=(const PacketObject&) = delete;

    virtual void AddRef() { ++m_refCount; }
    // Drops a reference; the object destroys itself at 0.
    virtual void Release();
    virtual const uint8_t* Data() const = 0;
    virtual uint8_t* Data() = 0;
    virtual int Length() const = 0;
    // True when the content is already an internal transport packet (a group).
    virtual bool IsInternal() const { return false; }

    int RefCount() const { return m_refCount; }

protected:
    PacketObject() = default;
    virtual ~PacketObject() = default;

    int m_refCount = 1;
};

// Content stored in an array of Capacity bytes inside the object.
template <int Capacity> class InlinePacketObject final : public PacketObject {
public:
    static constexpr int kCapacity = Capacity;

    InlinePacketObject(const void* first, int firstLength, const void* second, int secondLength);
    const uint8_t* Data() const override { return m_data; }
    uint8_t* Data() override { return m_data; }
    int Length() const override { return m_length; }

private:
    int m_length = 0;
    uint8_t m_data[Capacity];
};

// Content in a separately allocated block of exactly its length.
class HeapPacketObject final : public PacketObject {
public:
    HeapPacketObject(const void* first, int firstLength, const void* second, int secondLength);
    const uint8_t* Data() const override { return m_data.get(); }
    uint8_t* Data() override { return m_data.get(); }
    int Length() const override { return m_length; }

private:
    int m_length = 0;
    std::unique_ptr<uint8_t[]> m_data;
};

// Copies both parts, one after the other, into the smallest inline class that holds them (128, 256, 512 or
// 1024 bytes) or, above 1024 bytes, into a heap object of exactly that size. Negative lengths count as 0.
PacketObject* CreatePacketObject(const void* first, int firstLength, const void* second = nullptr,
                                 int secondLength = 0);

// Copies both parts to out, one after the other; returns the total. Shared by the classes above.
int CopyPacketParts(uint8_t* out, const void* first, int firstLength, const void* second, int secondLength);
