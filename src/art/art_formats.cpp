/*
 * Ties a file name's extension to the function that reads that kind of picture. One constant table
 * feeds the lookup, the view of all rows and the list used in messages, so a new row reaches all
 * three. The pointers and spans given out refer to that static table, so they stay valid for the
 * whole run.
 */
#include "art/art_formats.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "art/ansi_art.h"
#include "art/binary_art.h"

namespace arblex::art {
namespace {

constexpr std::array<ArtFormat, 4> formats = {{
    {".ans", "ANSI art", readAnsiArt},
    {".asc", "plain text", readPlainText},
    {".bin", "binary text", readBinaryText},
    {".xb", "XBin", readXBin},
}};

bool endsWithNoCase(std::string_view text, std::string_view end) {
    // The size test must come first: stepping back from the end by more than the text holds would
    // be undefined.
    return text.size() >= end.size() &&
           std::equal(end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

}  // namespace

std::span<const ArtFormat> artFormats() {
    return formats;
}

const ArtFormat* artFormatOf(std::string_view fileName) {
    for (const ArtFormat& format : formats) {
        if (endsWithNoCase(fileName, format.extension)) return &format;
    }
    return nullptr;
}

std::string artExtensionList() {
    std::string list;
    for (size_t i = 0; i < formats.size(); ++i) {
        // With four rows, i = 0 adds nothing, 1 and 2 add a comma, and 3 adds " or ".
        list += i == 0 ? "" : i + 1 == formats.size() ? " or " : ", ";
        list += formats[i].extension;
    }
    return list;
}

}  // namespace arblex::art
