// libFuzzer target: arbitrary bytes read by every reader of the format table.
// Whatever the bytes, a reader stops within its bounds and gives whole rows.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "art/art_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const arblex::art::ArtFormat& format : arblex::art::artFormats()) {
        const arblex::art::ArtPicture picture = format.read(std::span(data, size));
        if (picture.rows < 0 || picture.rows > arblex::art::pictureRowLimit ||
            picture.cells.size() !=
                static_cast<size_t>(picture.rows) * arblex::art::pictureRowBytes) {
            if (!picture.errors()) std::abort();
        }
    }
    return 0;
}
