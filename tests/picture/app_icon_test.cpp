#include "picture/app_icon.h"

#include <gtest/gtest.h>

#include <set>

#include "picture/console_font.h"

namespace arblex {
namespace {

// At every theme size: the letter fills the middle, in more than one of the
// logo's colours, and the margin around it is black.
TEST(AppIcon, TheLogosLetterCentredOnBlackAtEverySize) {
    std::string error;
    const std::optional<VgaFont> font = loadVgaFont(error);
    if (!font) GTEST_SKIP() << error;
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const std::vector<uint32_t> icon = appIcon(*font, size);
        ASSERT_EQ(icon.size(), static_cast<size_t>(size * size)) << size;
        for (int i : {0, size - 1, size * (size - 1), size * size - 1})
            EXPECT_EQ(icon[static_cast<size_t>(i)], 0u) << size << " corner " << i;
        std::set<uint32_t> colours(icon.begin(), icon.end());
        EXPECT_GE(colours.size(), 4u) << size;
        size_t lit = 0;
        for (uint32_t p : icon) lit += p != 0;
        EXPECT_GT(lit, icon.size() / 5) << size;
        EXPECT_LT(lit, icon.size()) << size;
    }
}

}  // namespace
}  // namespace arblex
