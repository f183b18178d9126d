/*
 * Separates a picture's bytes from the SAUCE record at the end of its file, and writes such a
 * record back to bytes. The split looks for the record first and then trims by the kind of
 * content, text or binary. The picture it returns is a view into the source, so the source must
 * outlive it, while the record's fields are copies. Reading and writing share one fixed layout
 * with words stored low byte first, so a change to one side needs the same change to the other.
 */
#include "art/sauce.h"

#include <algorithm>
#include <cstring>

namespace arblex::art {
namespace {

constexpr uint8_t substitute = 26;
constexpr size_t commentLineSize = 64;
constexpr size_t commentHeaderSize = 5;  // "COMNT"

std::string text(std::span<const uint8_t> record, size_t offset, size_t width) {
    // Keeps the blanks that pad the field.
    return std::string(record.begin() + offset, record.begin() + offset + width);
}

uint16_t word(std::span<const uint8_t> record, size_t offset) {
    return static_cast<uint16_t>(record[offset] | record[offset + 1] << 8);
}

void putText(std::vector<uint8_t>& out, const std::string& value, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        out.push_back(i < value.size() ? static_cast<uint8_t>(value[i]) : ' ');
    }
}

void putWord(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

}  // namespace

SauceSplit splitSauce(std::span<const uint8_t> source, bool binary) {
    SauceSplit split{source, std::nullopt};
    // The record counts only when it is exactly the last 128 bytes; the size test keeps the
    // pointer from going before the start.
    if (source.size() >= sauceSize &&
        std::memcmp(source.data() + source.size() - sauceSize, "SAUCE00", 7) == 0) {
        auto record = source.subspan(source.size() - sauceSize);
        SauceRecord sauce;
        sauce.title = text(record, 7, 35);
        sauce.author = text(record, 42, 20);
        sauce.group = text(record, 62, 20);
        sauce.date = text(record, 82, 8);
        sauce.fileSize = static_cast<uint32_t>(word(record, 90) | word(record, 92) << 16);
        sauce.dataType = record[94];
        sauce.fileType = record[95];
        sauce.tInfo1 = word(record, 96);
        sauce.tInfo2 = word(record, 98);
        sauce.tInfo3 = word(record, 100);
        sauce.tInfo4 = word(record, 102);
        sauce.comments = record[104];
        sauce.tFlags = record[105];
        // The comments lie before the record as a five-byte header and 64 bytes a line, so two
        // comments make 128 + 5 + 128 = 261 bytes to cut. A count of 0 has no header either.
        size_t metadata =
            sauceSize + (sauce.comments ? commentHeaderSize + sauce.comments * commentLineSize : 0);
        // The count comes from the file and may claim more than is there; min then leaves an empty
        // picture instead of letting the subtraction wrap.
        split.picture = source.first(source.size() - std::min(metadata, source.size()));
        split.sauce = sauce;
    }
    if (binary) {
        // Without a record a final 26 may be cell data, so it stays.
        if (split.sauce && !split.picture.empty() && split.picture.back() == substitute) {
            split.picture = split.picture.first(split.picture.size() - 1);
        }
        return split;
    }
    // This applies with or without a record. When there is no SUB, find returns the end and the
    // whole text is kept.
    auto end = std::find(split.picture.begin(), split.picture.end(), substitute);
    split.picture = split.picture.first(static_cast<size_t>(end - split.picture.begin()));
    return split;
}

std::vector<uint8_t> encodeSauce(const SauceRecord& record) {
    std::vector<uint8_t> out;
    putText(out, "SAUCE00", 7);
    putText(out, record.title, 35);
    putText(out, record.author, 20);
    putText(out, record.group, 20);
    putText(out, record.date, 8);
    putWord(out, static_cast<uint16_t>(record.fileSize));
    putWord(out, static_cast<uint16_t>(record.fileSize >> 16));
    out.push_back(record.dataType);
    out.push_back(record.fileType);
    putWord(out, record.tInfo1);
    putWord(out, record.tInfo2);
    putWord(out, record.tInfo3);
    putWord(out, record.tInfo4);
    out.push_back(record.comments);
    out.push_back(record.tFlags);
    // The fields above come to 106 bytes, so this adds 22 zero bytes.
    out.resize(sauceSize, 0);  // TInfoS
    return out;
}

}  // namespace arblex::art
