/*
 * Writes an issue as one block of bytes and reads it back with checks. The layout is a header,
 * nine tagged sections in fixed order, and a checksum over all that precedes it; numbers are
 * stored low byte first. Decoding goes from the outside in: header, checksum, section bounds, then
 * the meaning of each section. The first failed check gives a message and no pack. Both directions
 * use the same section numbers, so the tag table, encodePack and decodePack must change together.
 */
#include "content/issue_pack.h"

#include <cstring>

namespace arblex {
namespace {

// Every section opens with a tag and a 32-bit length, in this order.
constexpr char sectionTags[][5] = {"NAME", "STRT", "STR2", "CRED", "TITL",
                                   "SIZE", "ICEC", "CELL", "MUSI"};
constexpr uint16_t sectionCount = sizeof sectionTags / sizeof sectionTags[0];

void put16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void putSection(std::vector<uint8_t>& out, int index, std::span<const uint8_t> bytes) {
    // Copies four characters, leaving out the terminator that the table's fifth byte holds.
    out.insert(out.end(), sectionTags[index], sectionTags[index] + 4);
    put32(out, static_cast<uint32_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
}

std::span<const uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

uint16_t get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t get32(const uint8_t* p) {
    // Widened before shifting, because a byte promoted to int and shifted by 24 could reach the
    // sign bit.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// A cursor over the pack's bytes that refuses to step past their end.
class Reader {
  public:
    explicit Reader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    std::optional<std::span<const uint8_t>> section(int index, std::string& error) {
        // at_ never passes the end, so this subtraction cannot wrap. Eight bytes are the tag and
        // the length.
        if (bytes_.size() - at_ < 8) {
            error = std::string("the pack ends inside the ") + sectionTags[index] + " section";
            return std::nullopt;
        }
        if (std::memcmp(bytes_.data() + at_, sectionTags[index], 4) != 0) {
            error =
                std::string("the pack has no ") + sectionTags[index] + " section where it belongs";
            return std::nullopt;
        }
        uint32_t length = get32(bytes_.data() + at_ + 4);
        at_ += 8;
        // Compares the length with what is left rather than adding it to at_, so a huge length
        // cannot overflow the sum.
        if (length > bytes_.size() - at_) {
            error = std::string("the ") + sectionTags[index] + " section runs past the pack's end";
            return std::nullopt;
        }
        // A view into the pack's bytes, not a copy; decodePack copies what it keeps.
        std::span<const uint8_t> body = bytes_.subspan(at_, length);
        at_ += length;
        return body;
    }
    size_t left() const { return bytes_.size() - at_; }

  private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

bool printableLine(std::span<const uint8_t> text, size_t limit) {
    // An empty line passes, and so do bytes above 0x7F.
    if (text.size() > limit) return false;
    for (uint8_t byte : text) {
        // '$' would end DOS's printText early; control bytes would move the cursor.
        if (byte < 0x20 || byte == 0x7F || byte == '$') return false;
    }
    return true;
}

std::string textOf(std::span<const uint8_t> bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

uint32_t packChecksum(std::span<const uint8_t> bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t byte : bytes) {
        crc ^= byte;
        // CRC-32 taken bit by bit, lowest bit first. 0u - (crc & 1u) is all ones when the low bit
        // is set and 0 otherwise, so the polynomial is applied without a branch.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Takes the pack as it is given; the limits on text, sizes and cells are applied in decodePack.
std::vector<uint8_t> encodePack(const IssuePack& pack) {
    std::vector<uint8_t> out(packMagic, packMagic + sizeof packMagic);
    put16(out, packVersion);
    put16(out, sectionCount);
    put32(out, 0);  // the whole size, filled in below
    putSection(out, 0, bytesOf(pack.name));
    putSection(out, 1, bytesOf(pack.startup[0]));
    putSection(out, 2, bytesOf(pack.startup[1]));
    putSection(out, 3, bytesOf(pack.credits));
    std::vector<uint8_t> titles;
    for (const auto& title : pack.titles) titles.insert(titles.end(), title.begin(), title.end());
    putSection(out, 4, titles);
    std::vector<uint8_t> sizes;
    for (uint16_t size : pack.sizes) put16(sizes, size);
    putSection(out, 5, sizes);
    const uint8_t ice = pack.ice ? 1 : 0;
    putSection(out, 6, {&ice, 1});
    putSection(out, 7, pack.cells);
    putSection(out, 8, pack.module);
    // Counts the trailer before it is written, because decodePack compares this number with the
    // length of the whole pack.
    const auto total = static_cast<uint32_t>(out.size() + packTrailerBytes);
    for (int k = 0; k < 4; ++k)
        out[12 + static_cast<size_t>(k)] = static_cast<uint8_t>(total >> (8 * k));
    // Must come last: the checksum also covers the size field just filled in.
    put32(out, packChecksum(out));
    return out;
}

PackReading decodePack(std::span<const uint8_t> bytes) {
    PackReading result;
    // Sets the message and hands back the result, whose pack is still unset at that point.
    auto refuse = [&](std::string why) {
        result.error = std::move(why);
        return result;
    };
    // Later steps read fixed header offsets and subtract the trailer's size, so this minimum has
    // to hold before them.
    if (bytes.size() < packHeaderBytes + packTrailerBytes) {
        return refuse("the pack is truncated: " + std::to_string(bytes.size()) +
                      " bytes, too few for its header");
    }
    if (std::memcmp(bytes.data(), packMagic, sizeof packMagic) != 0) {
        return refuse("this is not an ARBLEX pack (it does not begin with ARBLEXPK)");
    }
    // Checked before size and checksum, so a pack of another version is reported as such and not
    // as damaged.
    const uint16_t version = get16(bytes.data() + 8);
    if (version != packVersion) {
        return refuse("the pack is of version " + std::to_string(version) +
                      ", and this ARBLEX reads version " + std::to_string(packVersion) +
                      (version > packVersion ? " only: it needs a newer ARBLEX" : " only"));
    }
    const uint32_t declared = get32(bytes.data() + 12);
    // The match must be exact: missing bytes and extra bytes are both refused, and only missing
    // ones add "(truncated)".
    if (declared != bytes.size()) {
        return refuse("the pack is damaged: its size field says " + std::to_string(declared) +
                      " bytes, and " + std::to_string(bytes.size()) + " are there" +
                      (declared > bytes.size() ? " (truncated)" : ""));
    }
    if (get16(bytes.data() + 10) != sectionCount)
        return refuse("the pack has the wrong number of sections");
    const size_t body = bytes.size() - packTrailerBytes;
    // The sum covers header and sections but not the trailer that stores it.
    if (packChecksum(bytes.first(body)) != get32(bytes.data() + body)) {
        return refuse("the pack is damaged: its checksum does not match its bytes");
    }
    Reader reader(bytes.subspan(packHeaderBytes, body - packHeaderBytes));
    std::span<const uint8_t> sections[sectionCount];
    for (int i = 0; i < sectionCount; ++i) {
        // The reader writes its message straight into result.error, so a failure can return the
        // result as it is.
        auto section = reader.section(i, result.error);
        if (!section) return result;
        sections[i] = *section;
    }
    // Each section may be sound and bytes still remain, so the sections must fill the body
    // exactly.
    if (reader.left() != 0) return refuse("the pack has bytes after its last section");

    IssuePack pack;
    if (sections[0].size() > packTextLimit || sections[3].size() > packTextLimit) {
        return refuse("the pack's name or credits are longer than 1024 bytes");
    }
    pack.name = textOf(sections[0]);
    pack.credits = textOf(sections[3]);
    for (int line = 0; line < 2; ++line) {
        // Sections 1 and 2 are the two start-up lines, which the message numbers from 1.
        if (!printableLine(sections[1 + line], packLineLimit)) {
            return refuse("start-up line " + std::to_string(line + 1) +
                          " is longer than 78 bytes or holds a control byte or '$'");
        }
        pack.startup[line] = textOf(sections[1 + line]);
    }
    // This exact size, 13 x 31 = 403 bytes, is what lets the loop below copy without bounds
    // checks.
    if (sections[4].size() != sizeof pack.titles)
        return refuse("the pack's titles are not 13 x 31 bytes");
    for (int i = 0; i < articleCount; ++i) {
        std::memcpy(pack.titles[static_cast<size_t>(i)].data(),
                    sections[4].data() + i * titleLength, titleLength);
    }
    if (sections[5].size() != articleCount * 2) return refuse("the pack's sizes are not 13 words");
    // A running total of the cell bytes the pack must hold. It is 32 bits wide because thirteen
    // articles of 400 rows need 8000 + 13 x 64000 = 840000 bytes.
    uint32_t cellBytes = 2 * 4000;  // the two screens
    for (int i = 0; i < articleCount; ++i) {
        const uint16_t size = get16(sections[5].data() + i * 2);
        // The remainder test keeps an article to whole rows: 3520 bytes are 22 rows, while 3521
        // are refused.
        if (size % 160 != 0 || size < packArticleMinBytes || size > packArticleMaxBytes) {
            return refuse("article " + std::to_string(i) + " has " + std::to_string(size) +
                          " bytes; an article has 22 to 400 whole rows of 160 bytes");
        }
        pack.sizes[static_cast<size_t>(i)] = size;
        cellBytes += size;
    }
    if (sections[6].size() != 1 || sections[6][0] > 1) {
        return refuse("the pack's iCE flag is not one byte of 0 or 1");
    }
    pack.ice = sections[6][0] == 1;
    const std::span<const uint8_t> cells = sections[7];
    // The cells section has no sizes of its own, so its length has to agree with the total from
    // the SIZE section: the two screens and then the articles' rows.
    if (cells.size() != cellBytes) {
        return refuse("the pack's cells are " + std::to_string(cells.size()) +
                      " bytes, and its sizes need " + std::to_string(cellBytes));
    }
    // Attributes are the odd bytes. With the flag set the loop ends at once, as bit 7 is then
    // allowed.
    for (size_t i = 1; i < cells.size() && !pack.ice; i += 2) {
        if (cells[i] & 0x80) {
            return refuse("the pack's cells set attribute bit 7 and its iCE flag is not set");
        }
    }
    pack.cells.assign(cells.begin(), cells.end());
    if (sections[8].size() > packModuleLimit)
        return refuse("the pack's module is " + std::to_string(sections[8].size()) +
                      " bytes, larger than the reader's memory (" +
                      std::to_string(packModuleLimit) + " bytes)");
    pack.module.assign(sections[8].begin(), sections[8].end());
    // The pack is stored only here, after the last check, so a caller never gets one that is
    // partly filled.
    result.pack = std::move(pack);
    return result;
}

}  // namespace arblex
