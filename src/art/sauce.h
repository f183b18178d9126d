// The SAUCE metadata record that ANSI editors append after SUB.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace arblex::art {

constexpr size_t sauceSize = 128;
constexpr uint8_t sauceCharacterData = 1;  // DataType: .ans, .asc
constexpr uint8_t sauceBinaryText = 5;     // DataType: .bin, FileType = width / 2
constexpr uint8_t sauceXBin = 6;
constexpr uint8_t sauceIceFlag = 1;  // TFlags bit 0: bit 7 is a bright background

struct SauceRecord {
    std::string title;   // 35 bytes, blank padded
    std::string author;  // 20
    std::string group;   // 20
    std::string date;    // 8, CCYYMMDD
    uint32_t fileSize = 0;
    uint8_t dataType = 0;
    uint8_t fileType = 0;
    uint16_t tInfo1 = 0;  // width in columns
    uint16_t tInfo2 = 0;  // height in rows
    uint16_t tInfo3 = 0;
    uint16_t tInfo4 = 0;
    uint8_t comments = 0;
    uint8_t tFlags = 0;
};

// A source split into its picture bytes and its record.
struct SauceSplit {
    std::span<const uint8_t> picture;
    std::optional<SauceRecord> sauce;
};

// Text stops at the first SUB; binary cells may hold SUB (26) anywhere, so
// only the record, its comments and one SUB before them are cut off.
SauceSplit splitSauce(std::span<const uint8_t> source, bool binary = false);

// The 128 bytes of a record; fields longer than their width are cut.
std::vector<uint8_t> encodeSauce(const SauceRecord& record);

}  // namespace arblex::art
