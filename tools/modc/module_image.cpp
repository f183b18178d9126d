/*
 * Lays a module out as file bytes in one forward pass. Nothing is patched afterwards, so the order
 * of the writes is the file format. The input is not validated here; its limits must already hold.
 */
#include "module_image.h"

#include <algorithm>

namespace arblex::modc {
namespace {

void putText(std::vector<uint8_t>& out, const std::string& text, size_t width) {
    // Longer text is cut and shorter text padded with zeros; text that fills the field gets no
    // terminator.
    for (size_t i = 0; i < width; ++i) out.push_back(i < text.size() ? uint8_t(text[i]) : 0);
}

// Module words are big-endian.
void putWord(std::vector<uint8_t>& out, uint16_t word) {
    out.push_back(uint8_t(word >> 8));
    out.push_back(uint8_t(word & 0xFF));
}

}  // namespace

std::vector<uint8_t> writeModule(const ModuleImage& module) {
    std::vector<uint8_t> out;
    putText(out, module.title, 20);
    for (const SampleImage& sample : module.samples) {
        putText(out, sample.name, 22);
        // Counted in words, so the data must be even and at most 131070 bytes for the count to
        // match what is written below.
        putWord(out, uint16_t(sample.data.size() / 2));
        out.push_back(sample.finetune & 0x0F);
        out.push_back(sample.volume);
        putWord(out, sample.repeatStart);
        putWord(out, sample.repeatLength);
    }
    out.push_back(uint8_t(module.orders.size()));
    out.push_back(127);  // the byte trackers leave here; never read by our loader
    for (int i = 0; i < maxPositions; ++i)
        out.push_back(i < int(module.orders.size()) ? module.orders[i] : 0);
    // Lands at offset 1080: 20 + 31 * 30 + 2 + 128.
    for (char c : std::string("M.K.")) out.push_back(uint8_t(c));
    for (const Pattern& pattern : module.patterns)
        for (const auto& row : pattern)
            for (const Cell& cell : row) {
                auto bytes = encodeCell(cell);
                out.insert(out.end(), bytes.begin(), bytes.end());
            }
    for (const SampleImage& sample : module.samples)
        for (int8_t value : sample.data) out.push_back(uint8_t(value));
    return out;
}

}  // namespace arblex::modc
