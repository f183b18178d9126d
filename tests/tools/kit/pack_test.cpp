// The pack: what is written is read back, and every damaged pack is refused
// without a byte read past its end.
#include <gtest/gtest.h>

#include <cstring>

#include "content/article_table.h"
#include "content/issue_pack.h"
#include "content/stored_issue.h"

namespace arblex {
namespace {

// An issue whose article i has 25 + 7 i rows, each cell naming its article.
IssuePack samplePack() {
    // Built anew on each call and with the same content, so a test may alter its copy and compare
    // it with a second one.
    IssuePack pack;
    pack.name = "Test Mag";
    pack.startup[0] = "Test Mag for 02/94";
    pack.startup[1] = "Made for a test";
    pack.credits = "Nobody";
    for (int i = 0; i < articleCount; ++i) {
        auto& title = pack.titles[static_cast<size_t>(i)];
        // The title has a fixed width and no terminator: spaces first, then the text over its
        // start. The text must not be longer than the title, as memcpy does not check.
        title.fill(' ');
        const std::string text = "Article " + std::to_string(i);
        std::memcpy(title.data(), text.data(), text.size());
        // 160 bytes make a row of 80 cells. Article 0 gets 25 rows, 4,000 bytes; article 12 gets
        // 25 + 84 = 109 rows, 17,440 bytes.
        const auto size = static_cast<uint16_t>((25 + 7 * i) * 160);
        pack.sizes[static_cast<size_t>(i)] = size;
        for (int b = 0; b < size; b += 2) {
            pack.cells.push_back(static_cast<uint8_t>('A' + i));
            // The attribute byte. Its bit 7 is clear, so the pack is valid without the iCE flag.
            pack.cells.push_back(0x07);
        }
    }
    // Two full screens of 4,000 bytes follow the articles, the menu first and the exit screen
    // second. Their letters let a test tell which one it was given.
    for (uint8_t screen : {'M', 'X'}) {
        for (int b = 0; b < 4000; b += 2) {
            pack.cells.push_back(screen);
            pack.cells.push_back(0x1F);
        }
    }
    pack.module = {1, 2, 3, 4, 5};
    return pack;
}

// Overwrites the size field, four bytes from offset 12, lowest byte first: 20 becomes 14 00 00 00
// in hex. The vector must hold at least 16 bytes.
void setSize(std::vector<uint8_t>& bytes, uint32_t size) {
    for (int k = 0; k < 4; ++k)
        bytes[12 + static_cast<size_t>(k)] = static_cast<uint8_t>(size >> (8 * k));
}

TEST(Pack, ReadsBackWhatWasWritten) {
    const IssuePack pack = samplePack();
    PackReading reading = decodePack(encodePack(pack));
    // Stops here when nothing was decoded, since the lines below look inside the optional pack.
    ASSERT_TRUE(reading.pack) << reading.error;
    EXPECT_EQ(reading.pack->name, pack.name);
    EXPECT_EQ(reading.pack->startup[0], pack.startup[0]);
    EXPECT_EQ(reading.pack->startup[1], pack.startup[1]);
    EXPECT_EQ(reading.pack->credits, pack.credits);
    EXPECT_EQ(reading.pack->titles, pack.titles);
    EXPECT_EQ(reading.pack->sizes, pack.sizes);
    EXPECT_EQ(reading.pack->cells, pack.cells);
    EXPECT_EQ(reading.pack->module, pack.module);
}

TEST(Pack, AnIcePackCarriesBrightBackgroundsAndSaysSo) {
    IssuePack pack = samplePack();
    pack.ice = true;
    // Byte 1 is the first cell's attribute. 0xCF has bit 7 set, which is refused when the flag is
    // off.
    pack.cells[1] = 0xCF;
    PackReading reading = decodePack(encodePack(pack));
    ASSERT_TRUE(reading.pack) << reading.error;
    EXPECT_TRUE(reading.pack->ice);
    EXPECT_EQ(reading.pack->cells[1], 0xCF);
    EXPECT_FALSE(decodePack(encodePack(samplePack())).pack->ice);
}

TEST(Pack, ArticlesFrom22To400RowsEachInABlockOfItsOwnWhenFull) {
    IssuePack pack = samplePack();
    pack.cells.clear();
    for (int i = 0; i < articleCount; ++i) {
        // The two limits, 22 and 400 rows: 3,520 and 64,000 bytes, the larger still within 16
        // bits.
        const int rows = i == 0 ? 22 : i == 1 ? 400 : 25;
        pack.sizes[static_cast<size_t>(i)] = static_cast<uint16_t>(rows * 160);
        pack.cells.insert(pack.cells.end(), static_cast<size_t>(rows) * 160, 'a');
    }
    // The menu and exit screens, 4,000 bytes each; without them the cells would fall short of what
    // the sizes call for.
    pack.cells.insert(pack.cells.end(), 8000, 'm');
    PackReading reading = decodePack(encodePack(pack));
    ASSERT_TRUE(reading.pack) << reading.error;
    // The pack has to be in use before the table is built, as the entries read below come from it.
    usePackedIssue(*reading.pack);
    buildArticleTable();
    EXPECT_EQ(articleEntry(1).size, 64000);
    EXPECT_EQ(articleEntry(1).location.offset, 0);
    // Article 1 cannot follow the 3,520 bytes of article 0, since 3,520 + 64,000 passes a block's
    // 64,000. It starts a new block and fills it, so article 2 has to go into the next.
    EXPECT_EQ(articleEntry(1).location.block, 2);
    EXPECT_EQ(articleEntry(2).location.block, 3);
}

TEST(Pack, TheSameIssueGivesTheSameBytes) {
    EXPECT_EQ(encodePack(samplePack()), encodePack(samplePack()));
}

TEST(Pack, ChecksumIsCrc32) {
    const std::string text = "123456789";
    // 0xCBF43926 is the standard check value of CRC-32 for these nine digits.
    EXPECT_EQ(packChecksum({reinterpret_cast<const uint8_t*>(text.data()), text.size()}),
              0xCBF43926u);
}

struct Damage {
    const char* name;
    void (*apply)(std::vector<uint8_t>&);
    const char* expected;  // in the reason
};

// Byte 0 belongs to the magic, byte 8 is the version and bytes 12 to 15 are the size. The large
// size, 0xFFFFFFF0, would wrap to 0 in 32 bits if 16 were added to it.
const Damage damages[] = {
    {"cut to its header", [](std::vector<uint8_t>& b) { b.resize(10); }, "truncated"},
    {"cut in its cells", [](std::vector<uint8_t>& b) { b.resize(b.size() / 2); }, "truncated"},
    {"cut by one byte", [](std::vector<uint8_t>& b) { b.pop_back(); }, "truncated"},
    {"one byte more", [](std::vector<uint8_t>& b) { b.push_back(0); }, "size field"},
    {"size field too large", [](std::vector<uint8_t>& b) { setSize(b, 0xFFFFFFF0u); },
     "size field"},
    {"size field too small", [](std::vector<uint8_t>& b) { setSize(b, 20); }, "size field"},
    {"a newer version", [](std::vector<uint8_t>& b) { b[8] = 3; }, "version 3"},
    {"the version before iCE and 400 rows", [](std::vector<uint8_t>& b) { b[8] = 1; }, "version 1"},
    {"version 0", [](std::vector<uint8_t>& b) { b[8] = 0; }, "version 0"},
    {"another magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, "not an ARBLEX pack"},
    {"a flipped cell", [](std::vector<uint8_t>& b) { b[b.size() / 2] ^= 1; }, "checksum"},
    {"empty", [](std::vector<uint8_t>& b) { b.clear(); }, "truncated"},
};

TEST(Pack, RefusesEveryDamage) {
    for (const Damage& damage : damages) {
        // A fresh pack for each entry, so that damages do not add up.
        std::vector<uint8_t> bytes = encodePack(samplePack());
        damage.apply(bytes);
        // Held in a buffer of exactly its size, so ASan sees any read past the end.
        std::vector<uint8_t> exact(bytes.begin(), bytes.end());
        PackReading reading = decodePack(exact);
        EXPECT_FALSE(reading.pack) << damage.name;
        // The reason must match too: a pack refused on other grounds would leave the intended
        // check untested.
        EXPECT_NE(reading.error.find(damage.expected), std::string::npos)
            << damage.name << ": " << reading.error;
    }
}

// Sound framing around content the reader must not take.
TEST(Pack, RefusesContentOutsideWhatTheReaderHandles) {
    // Unlike Damage, the change is made to the issue before it is encoded, so the size field and
    // checksum fit the altered content.
    struct Case {
        const char* name;
        void (*apply)(IssuePack&);
        const char* expected;
    };
    // 3360 is 21 rows and 64160 is 401, one beyond each limit. Changing a size also makes the
    // sizes disagree with the cells, yet the reason must name the article. Articles count from 0
    // in the reasons, start-up lines from 1.
    const Case cases[] = {
        {"a size not whole rows", [](IssuePack& p) { p.sizes[3] += 2; }, "article 3"},
        {"an article under 22 rows", [](IssuePack& p) { p.sizes[0] = 3360; }, "article 0"},
        {"an article over 400 rows", [](IssuePack& p) { p.sizes[12] = 64160; }, "article 12"},
        {"cells short of the sizes", [](IssuePack& p) { p.cells.resize(p.cells.size() - 160); },
         "cells"},
        {"bit 7 without the iCE flag", [](IssuePack& p) { p.cells[1] = 0x87; }, "iCE flag"},
        {"'$' in a start-up line", [](IssuePack& p) { p.startup[1] = "cost: $5"; },
         "start-up line 2"},
        {"a control byte in a start-up line", [](IssuePack& p) { p.startup[0] = "a\nb"; },
         "start-up line 1"},
    };
    for (const Case& c : cases) {
        IssuePack pack = samplePack();
        c.apply(pack);
        PackReading reading = decodePack(encodePack(pack));
        EXPECT_FALSE(reading.pack) << c.name;
        EXPECT_NE(reading.error.find(c.expected), std::string::npos)
            << c.name << ": " << reading.error;
    }
}

TEST(Pack, ItsArticlesLieInBlocksTheViewerCanAddress) {
    usePackedIssue(samplePack());
    buildArticleTable();
    const IssuePack pack = samplePack();
    // Where the current article starts in the pack's cells; articles lie there in order with no
    // gap.
    size_t at = 0;
    for (int i = 0; i < articleCount; ++i) {
        const ArticleEntry entry = articleEntry(i);
        EXPECT_EQ(entry.size, pack.sizes[static_cast<size_t>(i)]);
        // An article must end within its block, so the viewer can reach its last byte from the
        // block's start.
        EXPECT_LE(entry.location.offset + entry.size, 64000) << i;
        // Each article is filled with its own letter, so data taken from a neighbour would differ
        // here.
        EXPECT_EQ(std::memcmp(articleData(entry.location), pack.cells.data() + at, entry.size), 0)
            << i;
        EXPECT_EQ(std::memcmp(entry.title, pack.titles[static_cast<size_t>(i)].data(), titleLength),
                  0);
        at += entry.size;
    }
    EXPECT_EQ(issueMenuScreen().cells[0], 'M');
    EXPECT_EQ(issueExitScreen().cells[0], 'X');
    // The count covers the articles and both screens, but not the module's five bytes.
    EXPECT_EQ(storedIssueBytes(), pack.cells.size());
}

}  // namespace
}  // namespace arblex
