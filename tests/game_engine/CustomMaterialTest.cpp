// Tests of custom materials: swap lists, removal by tag, prefix swaps, hidden materials, texture overrides
// and copies with their records.
#include "game_engine/render/CustomMaterial.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/render/RenderState.h"

#include "RenderFakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The custom material is never handed the factory, yet its swaps lead to the same pointers that M
// returns, so the factory only has to exist. The manager is declared first because the colour,
// hide and texture records are allocated from it and must not outlive it.
class CustomMaterialTest : public ::testing::Test {
protected:
    // Asking twice for one name gives the same material, which lets the tests compare pointers.
    Material* M(const std::string& name) { return factory.GetMaterial(InternedName(name.c_str())); }
    std::string Name(int i) { return "material" + std::to_string(i); }

    MyMem memory{1 << 20, {0, 0, 0, 0, 0, 0, 0, 0, 0}};
    renderfakes::Journal journal;
    renderfakes::FakeMaterialFactory factory{journal};
    CustomMaterial custom;
};

TEST_F(CustomMaterialTest, TheSwapListStopsAtSixteenEntries)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(custom.AddSwap(Name(i).c_str(), ("to" + std::to_string(i)).c_str(), "tag"));
    EXPECT_EQ(custom.swapCount, 16);
    EXPECT_EQ(custom.setMask, uint32_t(RS_SWAP));

    EXPECT_FALSE(custom.AddSwap("material16", "to16", nullptr)) << "a 17th swap";
    // Once all sixteen entries are used, even a name already in the list is refused, and the
    // lookup below still finds its old target.
    EXPECT_FALSE(custom.AddSwap("material3", "elsewhere", nullptr)) << "re-pointing once full";
    Material* to = nullptr;
    EXPECT_TRUE(custom.FindSwap(M("material3"), to));
    EXPECT_EQ(to, M("to3"));
    EXPECT_FALSE(custom.FindSwap(M("material16"), to));

    // Below the limit an entry already listed is re-pointed and keeps its tag.
    custom.RemoveSwaps(nullptr);
    custom.AddSwap("rock", "sand", "ground");
    custom.AddSwap("ROCK", "mud", "other");
    // A count of 1 shows two things: removal with a null tag took out all sixteen entries whatever
    // their tag, and ROCK matched rock without regard to case.
    EXPECT_EQ(custom.swapCount, 1);
    EXPECT_TRUE(custom.FindSwap(M("rock"), to));
    EXPECT_EQ(to, M("mud"));
    EXPECT_STREQ(custom.swapTag[0], "ground");
}

TEST_F(CustomMaterialTest, RemovingByTagLeavesHolesAndShrinksPastTrailingOnes)
{
    const char* tags[] = {"keep", "drop", "keep", "drop", "DROP"};
    for (int i = 0; i < 5; ++i)
        custom.AddSwap(Name(i).c_str(), "to", tags[i]);
    // Set by hand to follow its life: it stays while any swap is left and is cleared together with
    // RS_SWAP when the last one goes.
    custom.setMask |= RS_SWAP_LIGHTING;

    std::string dropped = "Drop"; // the tag compares without case, and the caller's text may go away
    custom.RemoveSwaps(dropped.c_str());
    dropped.clear();
    // The count is one past the last used entry, not the number of swaps. Entries 1, 3 and 4 are
    // dropped; 3 and 4 are at the end and are cut off, while 1 stays as a null hole between 0 and
    // 2. Loops over the list must expect such holes.
    EXPECT_EQ(custom.swapCount, 3) << "past the trailing holes";
    EXPECT_EQ(custom.swapFrom[1], nullptr);
    Material* to = nullptr;
    EXPECT_FALSE(custom.FindSwap(M(Name(1)), to));
    EXPECT_TRUE(custom.FindSwap(M(Name(2)), to));
    EXPECT_EQ(custom.setMask, uint32_t(RS_SWAP | RS_SWAP_LIGHTING));

    custom.RemoveSwaps("keep");
    EXPECT_EQ(custom.swapCount, 0);
    EXPECT_EQ(custom.setMask, 0u);
}

TEST_F(CustomMaterialTest, PrefixSwapsTakeTheFirstCandidateUnlessTheNameItselfComesFirst)
{
    const auto names = [](std::vector<const char*> texts) {
        std::vector<InternedName> list;
        for (const char* text : texts)
            list.emplace_back(text);
        return list;
    };
    Material* to = nullptr;
    custom.AddSwap("stale", "old", nullptr);

    // The results fit a prefix that runs up to the plus sign. So "ta" is no candidate for
    // "tank+red" although it comes first, "tank+blue" is taken because it stands before the name
    // itself, and "hull", which has no plus sign, gets no swap. Case does not matter for "buggy+".
    EXPECT_TRUE(custom.SwapByPrefix(names({"tank+red", "hull", "buggy+"}),
                                    names({"ta", "tank+blue", "tank+red", "BUGGY+green"})));
    EXPECT_EQ(custom.swapCount, 2);
    EXPECT_FALSE(custom.FindSwap(M("stale"), to)) << "earlier swaps go first";
    EXPECT_TRUE(custom.FindSwap(M("tank+red"), to));
    EXPECT_EQ(to, M("tank+blue"));
    EXPECT_TRUE(custom.FindSwap(M("buggy+"), to));
    EXPECT_EQ(to, M("BUGGY+green"));

    // The first candidate is the name itself apart from case, so the search ends without a swap
    // and never reaches "tank+blue". The swaps of the previous call are gone all the same.
    EXPECT_FALSE(custom.SwapByPrefix(names({"tank+red"}), names({"TANK+RED", "tank+blue"})));
    EXPECT_EQ(custom.swapCount, 0);
    EXPECT_EQ(custom.setMask & RS_SWAP, 0u);
}

TEST_F(CustomMaterialTest, HidingSixteenMaterialsHidesTheFirstFifteen)
{
    for (int i = 0; i < 16; ++i)
        custom.HideMaterial(Name(i).c_str());
    ASSERT_NE(custom.hide, nullptr);
    // The sixteenth request is dropped silently, since HideMaterial's result is not used here to
    // report it.
    EXPECT_EQ(custom.hide->count, 15);
    EXPECT_EQ(custom.setMask, uint32_t(RS_HIDE_MATERIAL));
    EXPECT_TRUE(custom.IsHidden(M(Name(14))));
    EXPECT_FALSE(custom.IsHidden(M(Name(15))));

    // A hole is filled before the end; a material already counted is not added twice.
    custom.hide->materials[3] = nullptr;
    // This material sits at index 7, behind the hole at index 3. The full list has to be searched
    // before the hole is filled, or it would be entered twice.
    custom.HideMaterial("material7");
    custom.HideMaterial("latecomer");
    EXPECT_EQ(custom.hide->materials[3], M("latecomer"));
    EXPECT_EQ(custom.hide->count, 15);

    // The list itself is untouched; the mask alone switches hiding off.
    custom.setMask = 0;
    EXPECT_FALSE(custom.IsHidden(M(Name(0)))) << "only while the hide bit is set";
}

TEST_F(CustomMaterialTest, TextureOverridesKeepFourEntriesPerList)
{
    for (int i = 0; i < 5; ++i)
        custom.SetScroll(M(Name(i)), float(i), 0.5f);
    // The list is full by now, but an entry already in it can still be changed, unlike in the swap
    // list.
    custom.SetScroll(M(Name(1)), 9.0f, 8.0f);
    custom.SetRotation(M("wheel"), 2.0f);
    // Stands for a wheel that has already turned; a new rate must not make it jump back to zero.
    custom.uv->rotateAngle[0] = 1.0f;
    custom.SetRotation(M("wheel"), 3.0f);
    ASSERT_NE(custom.uv, nullptr);
    EXPECT_EQ(custom.uv->scrollCount, 4);
    EXPECT_EQ(custom.uv->scrollSpeedU[1], 9.0f);
    EXPECT_EQ(custom.uv->scrollSpeedV[1], 8.0f);
    EXPECT_EQ(custom.uv->rotateCount, 1);
    EXPECT_EQ(custom.uv->rotateRate[0], 3.0f);
    EXPECT_EQ(custom.uv->rotateAngle[0], 1.0f) << "the angle runs on";
    EXPECT_EQ(custom.options, uint32_t(CustomMaterial::kScroll | CustomMaterial::kRotate));
}

TEST_F(CustomMaterialTest, ACopyOwnsItsRecordsAndFreesTheOnesItHeld)
{
    custom.setMask = RS_TFACTOR;
    custom.options = CustomMaterial::kNoSecondPass;
    custom.AddSwap("rock", "sand", "t");
    custom.EnsureColor()->tFactor = 0x80FFFFFF;
    custom.HideMaterial("tree");

    CustomMaterial copy;
    copy.EnsureColor();
    copy.EnsureUV();
    copy.EnsureHide();
    // One record belongs to each material. The count must still be 2 after the copy: 3 would mean
    // that the copy's old record leaked, and 1 that both share one.
    EXPECT_EQ(memory.GetKindStats(MyMemKind::CustomColor).liveBlocks, 2);
    copy.CopyFrom(custom);
    EXPECT_EQ(memory.GetKindStats(MyMemKind::CustomColor).liveBlocks, 2);
    EXPECT_EQ(memory.GetKindStats(MyMemKind::CustomHide).liveBlocks, 2);
    // The source has no texture record, so the copy has to lose its own instead of keeping stale
    // overrides.
    EXPECT_EQ(memory.GetKindStats(MyMemKind::CustomUV).liveBlocks, 0) << "the held record is freed";

    EXPECT_EQ(copy.setMask, uint32_t(RS_TFACTOR | RS_SWAP | RS_HIDE_MATERIAL));
    EXPECT_EQ(copy.options, uint32_t(CustomMaterial::kNoSecondPass));
    EXPECT_EQ(copy.swapCount, 1);
    ASSERT_NE(copy.color, custom.color);
    EXPECT_EQ(copy.color->tFactor, 0x80FFFFFFu);
    EXPECT_TRUE(copy.IsHidden(M("tree")));
    EXPECT_EQ(copy.uv, nullptr);

    // Each side releases its own records, and the counts reach zero only after both calls.
    copy.ReleaseOverrides();
    custom.ReleaseOverrides();
    EXPECT_EQ(memory.GetKindStats(MyMemKind::CustomColor).liveBlocks, 0);
    EXPECT_EQ(memory.GetKindStats(MyMemKind::CustomHide).liveBlocks, 0);
}

} // namespace
