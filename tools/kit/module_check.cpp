#include "module_check.h"

#include <cstring>

#include "music/module/loader.h"
#include "offline_run.h"

namespace arblex::kit {
namespace {

constexpr size_t signatureOffset = 1080;

bool printable(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (bytes[i] < 0x20 || bytes[i] > 0x7E) return false;
    }
    return true;
}

}  // namespace

std::string checkModule(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The engine takes M.K. (and its M!K! and FLT4 kin) as 31 samples and any
    // other bytes there as the 15-sample layout; a signature of another
    // tracker would then be read as sample data.
    if (bytes.size() >= signatureOffset + 4 && printable(&bytes[signatureOffset], 4)) {
        const std::string signature(reinterpret_cast<const char*>(&bytes[signatureOffset]), 4);
        const bool fourChannels =
            signature[0] == 'M' && (signature[1] == '.' || signature[1] == '!')
                ? true
                : signature == "FLT4";
        if (!fourChannels) {
            return "the module's signature is '" + signature +
                   "', not a four-channel module this engine plays; save it as a "
                   "four-channel MOD (signature M.K.) or a 15-sample module";
        }
    }
    OfflineEngine engine;
    uint16_t errorCode = 0;
    if (!engine.start(path.c_str(), errorCode)) {
        return "the music engine refuses the module: error " + std::to_string(errorCode) + " (" +
               loadErrorText(errorCode) +
               "); it plays four-channel MOD files in the 15- and 31-sample layouts";
    }
    return {};
}

}  // namespace arblex::kit
