// Extensions of single moves: checks, passed pawns, the cap at one ply,
// halving beyond the ply limit, losing checking captures, recaptures.
#include "search_fixture.h"

namespace {

constexpr int GOOD_CAPTURE = 100663296;
constexpr int WIDE = 100000;

// Extension of a move of the ply-0 list at node depth d with base 0.
int extension_of(const char* text, int depth, int order_score) {
    const u32 m = root_move(text);
    EXPECT_NE(m, 0u) << text;
    EXPECT_EQ(make_move(m), 1) << text;
    const int x = move_extension(depth, 0, m, order_score, -WIDE, WIDE);
    unmake_move();
    return x;
}

}  // namespace

TEST_F(SearchTest, PassedPawnAndCheckTogetherMakeOnePly) {
    extension_ply_limit = 11;
    set_position("5k2/8/4P3/8/8/8/8/4K3 w - - 0 1");  // e7+ with Black stripped: phase 3
    EXPECT_EQ(extension_of("e6e7", 1024, 0), 256);
}

TEST_F(SearchTest, ExtensionsHalvedBeyondThePlyLimit) {
    // e7 is a passed push to the 7th in phase 2 (192), without check.
    set_position("k2qrb2/8/4P3/8/8/8/8/4K3 w - - 0 1");
    extension_ply_limit = 11;
    EXPECT_EQ(extension_of("e6e7", 1024, 0), 192);
    extension_ply_limit = 0;
    EXPECT_EQ(extension_of("e6e7", 1024, 0), 96);
    // A check alone: 256, halved to 128.
    set_position("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    EXPECT_EQ(extension_of("a1a8", 1024, 0), 128);
    extension_ply_limit = 11;
    EXPECT_EQ(extension_of("a1a8", 1024, 0), 256);
}

TEST_F(SearchTest, ExtensionsSettingScalesChecksButNotPassers) {
    extension_ply_limit = 11;
    engine_settings.extensions = 0;
    set_position("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    EXPECT_EQ(extension_of("a1a8", 1024, 0), 0);
    set_position("k2qrb2/8/4P3/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(extension_of("e6e7", 1024, 0), 192);
}

TEST_F(SearchTest, LosingCheckingCaptureIsNotExtended) {
    extension_ply_limit = 11;
    set_position("4k3/8/8/8/8/8/4p3/K3R3 w - - 0 1");  // Rxe2+
    EXPECT_EQ(extension_of("e1e2", 1024, 100), 0);
    EXPECT_EQ(extension_of("e1e2", 1024, GOOD_CAPTURE + 100), 256);
}

TEST_F(SearchTest, RecaptureExtensionShrinksWithDepth) {
    extension_ply_limit = 11;
    set_position("4k3/4p3/8/3p4/4P3/5P2/8/4K3 b - - 0 1");
    ASSERT_EQ(make_move(root_move("d5e4")), 1);  // Black captures on e4
    ply = 0;
    generate_moves();
    EXPECT_EQ(extension_of("f3e4", 2048, GOOD_CAPTURE + 100), 96);
    EXPECT_EQ(extension_of("f3e4", 1024, GOOD_CAPTURE + 100), 192);
    EXPECT_EQ(extension_of("f3e4", 768, GOOD_CAPTURE + 100), 256);
    EXPECT_EQ(extension_of("f3e4", 2048, GOOD_CAPTURE + 10), 0);  // not clearly winning back
}
