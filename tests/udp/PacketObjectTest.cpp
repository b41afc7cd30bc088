// Packet objects: the class chosen by size, content copying, and group entries with their prefixes.
#include "udp/PacketObject.h"
#include "udp/GroupPacketObject.h"

#include <gtest/gtest.h>

#include <vector>

using Bytes = std::vector<uint8_t>;

namespace {

// Checks packet objects through the bytes they hold and the class the factory chose for them.
// Created objects start with one reference, which the tests must release, whereas group objects
// live on the stack. Group content is compared as a two-byte header followed by length-prefixed
// entries.
Bytes Content(const PacketObject& object)
{
    return Bytes(object.Data(), object.Data() + object.Length());
}

// Gives -1 for the heap class and 0 for an unknown one, so an unexpected type matches no case.
int InlineCapacity(PacketObject* object)
{
    if (dynamic_cast<InlinePacketObject<128>*>(object))
        return 128;
    if (dynamic_cast<InlinePacketObject<256>*>(object))
        return 256;
    if (dynamic_cast<InlinePacketObject<512>*>(object))
        return 512;
    if (dynamic_cast<InlinePacketObject<1024>*>(object))
        return 1024;
    return dynamic_cast<HeapPacketObject*>(object) ? -1 : 0;
}

} // namespace

TEST(PacketObject, SmallestInlineClassThenHeapAndBothPartsCopied)
{
    // Each inline capacity is tried at its limit and one byte past it, so an off-by-one in the
    // choice shows.
    const std::pair<int, int> cases[] = {{0, 128},   {128, 128},  {129, 256},   {256, 256}, {257, 512},
                                         {512, 512}, {513, 1024}, {1024, 1024}, {1025, -1}, {70000, -1}};
    for (auto [total, capacity] : cases) {
        Bytes data(total);
        for (int i = 0; i < total; ++i)
            data[i] = uint8_t(i);
        // Uneven parts, such as 42 and 86 bytes for 128, would expose a second part copied to the
        // wrong offset.
        const int firstLength = total / 3;
        PacketObject* object =
            CreatePacketObject(data.data(), firstLength, data.data() + firstLength, total - firstLength);
        EXPECT_EQ(InlineCapacity(object), capacity) << total;
        EXPECT_EQ(Content(*object), data) << total;
        EXPECT_FALSE(object->IsInternal());
        EXPECT_EQ(object->RefCount(), 1);
        object->Release();
    }
}

TEST(PacketObject, ReferencesKeepTheObject)
{
    PacketObject* object = CreatePacketObject("abc", 3);
    object->AddRef();
    object->Release();
    EXPECT_EQ(object->RefCount(), 1);
    EXPECT_EQ(Content(*object), (Bytes{'a', 'b', 'c'}));
    object->Release(); // the last release frees it (checked by the sanitizer build)
}

TEST(GroupPacketObject, EntriesCarryPrefixesAndEscapes)
{
    GroupPacketObject group;
    group.AddData("x", 0);
    EXPECT_EQ(group.Length(), 0) << "an empty entry adds nothing, not even the header";

    const uint8_t leadingZero[] = {0, 7, 1};
    group.AddData(leadingZero, 3);
    // The prefix is 4 for three bytes because it also counts the 0 put before content that starts
    // with 0.
    EXPECT_EQ(Content(group), (Bytes{0, 25, 4, 0, 0, 7, 1}));

    Bytes big(300, 0xAB);
    group.AddData(big.data(), 300);
    ASSERT_EQ(group.Length(), 7 + 3 + 300);
    // 300 needs the long prefix: 0xFF, then the length as two big-endian bytes, 0x012C.
    EXPECT_EQ(Bytes(group.Data() + 7, group.Data() + 10), (Bytes{0xFF, 0x01, 0x2C}));
    EXPECT_TRUE(group.IsInternal());
}

TEST(GroupPacketObject, ObjectsAreEscapedUnlessInternal)
{
    GroupPacketObject inner;
    inner.AddData("hi", 2);
    PacketObject* plain = CreatePacketObject("\0z", 2);

    GroupPacketObject outer;
    outer.AddObject(&inner); // internal content starting with 0 is not escaped
    outer.AddObject(plain);  // application content starting with 0 is
    outer.AddObject(nullptr);
    // 5 is the inner group's whole length, header included; 3 is the escape plus two bytes; the
    // null object adds nothing.
    EXPECT_EQ(Content(outer), (Bytes{0, 25, 5, 0, 25, 2, 'h', 'i', 3, 0, 0, 'z'}));
    plain->Release();
}

TEST(GroupPacketObject, GrowsAcrossManyEntries)
{
    GroupPacketObject group;
    for (int i = 1; i <= 200; ++i)
        group.AddData("abcdefghij", 10);
    EXPECT_EQ(group.Length(), 2 + 200 * 11);
    // The last prefix lies past the header and 199 entries of 11 bytes, at offset 2191.
    EXPECT_EQ(group.Data()[2 + 199 * 11], 10);
}
