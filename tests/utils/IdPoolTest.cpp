// Hand-out order, reservation, release and exhaustion of id pools, run as scripts of operations.
#include "utils/IdPool.h"
#include "testkit/CapturingLogSink.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Allocate expects an id (or nullopt for exhaustion); Reserve expects a result; Release expects nothing.
struct Op {
    enum Kind { Allocate, Reserve, Release } kind;
    // Wider than the 16-bit ids of the pool, so it is narrowed at the call. Only Exhausted leaves
    // it empty; the steps that dereference it come from helpers that set it.
    std::optional<uint32_t> value;
    // Read for Reserve steps alone; the other helpers leave it false.
    bool reserved = false;
};
Op Take(uint32_t id)
{
    return {Op::Allocate, id};
}
Op Exhausted()
{
    return {Op::Allocate, std::nullopt};
}
Op Reserve(uint32_t id, bool result)
{
    return {Op::Reserve, id, result};
}
Op Release(uint32_t id)
{
    return {Op::Release, id};
}

struct PoolCase {
    std::string name;
    uint16_t base;
    uint32_t count;
    bool fill;
    std::vector<Op> ops;
    // Lines expected over the whole script, not per step.
    size_t logLines = 0;
};

} // namespace

TEST(IdPool, Scripts)
{
    // Unfilled pools hand out released ids first, oldest first, then fresh ones. Filled pools
    // start with the whole range queued, so released ids line up behind it: with base 1 and count
    // 4, after taking 1, 2 and 3 and releasing 2 and 1, the order is 4, 2, 1. Reserve finds queued
    // ids only, so a fresh id cannot be reserved. Releasing an id that is already free logs one
    // line, while one at or above base plus count is dropped silently.
    const std::vector<PoolCase> cases = {
        {"fresh in order, then released ids first in first out",
         1,
         3,
         false,
         {Take(1), Take(2), Take(3), Exhausted(), Release(2), Release(1), Take(2), Take(1), Exhausted()}},
        {"a released id is preferred over fresh ones",
         10,
         3,
         false,
         {Take(10), Release(10), Take(10), Take(11)}},
        {"filled pool hands out its range in order", 5, 3, true, {Take(5), Take(6), Take(7), Exhausted()}},
        {"reserve removes an id from a filled pool",
         5,
         3,
         true,
         {Reserve(6, true), Reserve(6, false), Take(5), Take(7), Exhausted()}},
        {"reserve finds a released id",
         1,
         5,
         false,
         {Take(1), Take(2), Take(3), Release(1), Release(3), Release(2), Reserve(3, true), Take(1), Take(2),
          Take(4)}},
        {"reserve of a fresh id fails and leaves it to be handed out",
         1,
         3,
         false,
         {Reserve(2, false), Take(1), Take(2), Take(3), Exhausted()}},
        {"release at or above the limit changes nothing",
         1,
         3,
         false,
         {Release(4), Release(60000), Take(1), Take(2), Take(3), Exhausted()}},
        {"filled pool reuses released ids after its range",
         1,
         4,
         true,
         {Take(1), Take(2), Take(3), Release(2), Release(1), Take(4), Take(2), Take(1), Exhausted()}},
        {"double release is ignored",
         1,
         3,
         false,
         {Take(1), Release(1), Release(1), Take(1), Take(2), Take(3), Exhausted()},
         1},
        {"release of a fresh id is ignored",
         1,
         3,
         false,
         {Take(1), Release(3), Take(2), Take(3), Exhausted()},
         1},
        {"release of a queued id of a filled pool is ignored",
         1,
         2,
         true,
         {Release(2), Take(1), Take(2), Exhausted()},
         1},
        {"a range that would pass 65535 ends there",
         65533,
         10,
         true,
         {Take(65533), Take(65534), Take(65535), Exhausted()}},
        {"the whole 16-bit range, id 0 included",
         0,
         65536,
         false,
         {Take(0), Take(1), Release(0), Take(0), Take(2)}},
        {"an empty range", 7, 0, true, {Exhausted(), Release(7), Exhausted()}},
    };
    for (const PoolCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Made before the pool and anew for each case, so it catches lines from the pool's whole
        // life and its count starts at zero.
        testkit::CapturingLogSink log;
        IdPool pool(c.base, c.count, c.fill);
        // The steps go through the IdAllocator interface, as a caller that does not know the
        // pool's type would.
        IdAllocator& ids = pool;
        for (size_t step = 0; step < c.ops.size(); ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            const Op& op = c.ops[step];
            switch (op.kind) {
            case Op::Allocate: {
                // HasFree must predict exactly whether the allocation succeeds.
                EXPECT_EQ(ids.HasFree(), op.value.has_value());
                // A marker that no script expects as an id. A failed Allocate must leave it in
                // place, which value_or checks below.
                uint16_t id = 0xBEEF;
                bool taken = ids.Allocate(id);
                EXPECT_EQ(taken, op.value.has_value());
                EXPECT_EQ(id, op.value.value_or(0xBEEF));
                break;
            }
            case Op::Reserve:
                EXPECT_EQ(ids.Reserve(static_cast<uint16_t>(*op.value)), op.reserved);
                break;
            case Op::Release:
                ids.Release(static_cast<uint16_t>(*op.value));
                break;
            }
        }
        EXPECT_EQ(log.Lines().size(), c.logLines);
    }
}

TEST(IdPool, AllocateIdGivesZeroWhenExhausted)
{
    // The range holds the single id 3, so the second call finds nothing. AllocateId says so with
    // 0, which a pool whose range includes 0 can also hand out as a real id; callers of such a
    // pool need Allocate to tell the two apart.
    IdPool pool(3, 1, false);
    EXPECT_EQ(pool.AllocateId(), 3);
    EXPECT_EQ(pool.AllocateId(), 0);
    pool.Release(3);
    EXPECT_EQ(pool.AllocateId(), 3);
}
