// Reading the baked atlas's index, and packing sprites onto its pages.

#include "assets/atlas_index.h"

#include <gtest/gtest.h>

#include <cmath>

#include "assets/atlas_pack.h"
#include "assets/sprites.h"

namespace halvo {
namespace {

TEST(AtlasIndex, ReadsEntriesAndSkipsWhatItCannotTrust) {
    std::vector<std::string> errors;
    auto index = AtlasIndex::parse(
        "# name page x y w h\n"
        "block_earth 0 2 2 120 120\r\n"
        "\n"
        "   spark\t1  10 20 48 48  \n"
        "short 0 1 2 3\n"             // too few fields
        "long 0 1 2 3 4 5\n"          // too many
        "letters 0 a 2 3 4\n"         // not a number
        "trailing 0 1 2 3 4x\n"       // not a whole number
        "negative 0 -1 2 3 4\n"
        "empty 0 1 2 0 4\n"           // no size
        "page 64 1 2 3 4\n"           // beyond the page limit
        "huge 0 16000 0 900 4\n",     // runs off the largest page
        &errors);
    EXPECT_EQ(index.entries.size(), 2u);
    EXPECT_EQ(errors.size(), 8u);
    ASSERT_NE(index.find("block_earth"), nullptr);
    EXPECT_EQ(*index.find("block_earth"), (AtlasEntry{0, 2, 2, 120, 120}));
    ASSERT_NE(index.find("spark"), nullptr);
    EXPECT_EQ(*index.find("spark"), (AtlasEntry{1, 10, 20, 48, 48}));
    EXPECT_EQ(index.pageCount, 2);
    EXPECT_EQ(index.find("short"), nullptr);
    EXPECT_EQ(AtlasIndex::parse("").entries.size(), 0u);
    EXPECT_NE(AtlasIndex::parse("last 0 0 0 1 1").find("last"), nullptr);  // no newline at the end
}

TEST(AtlasIndex, TheLastLineOfANameCountsAndTheTextRoundTrips) {
    auto index = AtlasIndex::parse("a 0 1 1 5 5\nb 0 9 9 3 3\na 0 2 2 6 6");
    ASSERT_NE(index.find("a"), nullptr);
    EXPECT_EQ(*index.find("a"), (AtlasEntry{0, 2, 2, 6, 6}));
    auto again = AtlasIndex::parse(formatAtlasIndex(index.entries));
    EXPECT_EQ(again.entries, index.entries);
    EXPECT_EQ(again.pageCount, 1);
}

// Whether two padded rectangles' rooms overlap on the same page.
bool overlap(const PackPlace& a, const PackSize& sa, const PackPlace& b, const PackSize& sb, int pad) {
    if (a.page != b.page) return false;
    return a.x - pad < b.x + sb.w + pad && b.x - pad < a.x + sa.w + pad && a.y - pad < b.y + sb.h + pad &&
           b.y - pad < a.y + sa.h + pad;
}

void expectPacked(const std::vector<PackSize>& sizes, const std::vector<PackPlace>& places, int page, int pad) {
    ASSERT_EQ(places.size(), sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_GE(places[i].x - pad, 0);
        EXPECT_GE(places[i].y - pad, 0);
        EXPECT_LE(places[i].x + sizes[i].w + pad, page);
        EXPECT_LE(places[i].y + sizes[i].h + pad, page);
        for (std::size_t j = i + 1; j < sizes.size(); ++j)
            EXPECT_FALSE(overlap(places[i], sizes[i], places[j], sizes[j], pad)) << i << " and " << j;
    }
}

TEST(AtlasPack, PlacesEveryRectangleApartWithinItsPage) {
    std::vector<PackSize> sizes = {{30, 10}, {10, 30}, {64, 64}, {5, 5}, {60, 20}, {20, 60}, {1, 1}};
    auto places = shelfPack(sizes, 128, 2);
    ASSERT_TRUE(places);
    expectPacked(sizes, *places, 128, 2);
    // More than a page holds opens further pages.
    std::vector<PackSize> many(12, PackSize{60, 60});
    places = shelfPack(many, 128, 2);
    ASSERT_TRUE(places);
    expectPacked(many, *places, 128, 2);
    EXPECT_EQ(places->back().page, 2);  // four to a page
    // A rectangle larger than a page (with its room) cannot be placed at all.
    EXPECT_FALSE(shelfPack({{10, 10}, {125, 10}}, 128, 2));
    EXPECT_FALSE(shelfPack({{0, 10}}, 128, 2));
}

TEST(AtlasPack, TheGamesSpritesPack) {
    std::vector<PackSize> sizes;
    for (const SpriteDef& d : spriteDefs())
        sizes.push_back({int(std::lround(d.width * ATLASSCALE)), int(std::lround(d.height * ATLASSCALE))});
    auto places = shelfPack(sizes, 2048, 2);
    ASSERT_TRUE(places);
    expectPacked(sizes, *places, 2048, 2);
}

}  // namespace
}  // namespace halvo
