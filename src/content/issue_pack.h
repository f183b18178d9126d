// One issue in one file: the articles' cells and sizes, the titles, the two
// stored screens, the module and the start-up lines, checked before use.
// The layout is described in docs/pack-format.md.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "content/article_table.h"
#include "dos/memory.h"

namespace arblex {

constexpr uint16_t packVersion = 2;
constexpr char packMagic[8] = {'A', 'R', 'B', 'L', 'E', 'X', 'P', 'K'};
constexpr uint32_t packHeaderBytes = 16;
constexpr uint32_t packTrailerBytes = 4;
// The article sizes the viewer scrolls: its 22-row window, up to one
// 64,000-byte storage block (400 rows).
constexpr uint16_t packArticleMinBytes = 3520;
constexpr uint16_t packArticleMaxBytes = 64000;
constexpr size_t packLineLimit = 78;  // a start-up line, without its line end
constexpr size_t packTextLimit = 1024;
// The module's file is at most the whole of the reader's conventional memory
// above DOS: no module larger can ever load.
constexpr uint32_t packModuleLimit = (PoolLayout{}.endSegment - PoolLayout{}.firstSegment) * 16u;
// The largest pack any sound issue makes, so a reader never takes in more.
constexpr uint32_t packMaxBytes = packHeaderBytes + 9 * 8 + 2 * packTextLimit + 2 * packLineLimit +
                                  articleCount * titleLength + articleCount * 2 + 1 +
                                  articleCount * packArticleMaxBytes + 2 * 4000 + packModuleLimit +
                                  packTrailerBytes;

struct IssuePack {
    std::string name;        // the magazine's name, for the page's title
    std::string startup[2];  // the start-up text's first two lines
    std::string credits;     // the page's credit line
    std::array<std::array<uint8_t, titleLength>, articleCount> titles{};
    std::array<uint16_t, articleCount> sizes{};
    std::vector<uint8_t> cells;   // the articles in order, then the menu and closing screens
    bool ice = false;             // attribute bit 7 is a bright background (iCE colours)
    std::vector<uint8_t> module;  // empty: the issue is silent
};

std::vector<uint8_t> encodePack(const IssuePack& pack);

struct PackReading {
    std::optional<IssuePack> pack;
    std::string error;  // why the bytes are refused; empty when pack is set
};

// Reads nothing outside `bytes`: every length is checked against what is left.
PackReading decodePack(std::span<const uint8_t> bytes);

// CRC-32 (the polynomial of zip and PNG). Written here because the page's
// build has no zlib without fetching a port.
uint32_t packChecksum(std::span<const uint8_t> bytes);

}  // namespace arblex
