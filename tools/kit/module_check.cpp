/*
 * Decides whether a file can be the music of an issue, and words the reason when it cannot.
 * checkModule first has notAFourChannelModule judge the bytes by their signatures and layout, then
 * loads them into a music engine to measure their memory, compares that with what the issue
 * leaves, and at last renders them to learn whether there is any sound. The first error ends the
 * check; silence is only a warning.
 */
#include "module_check.h"

#include <cstring>

#include "dos/files.h"
#include "dos/memory.h"
#include "kit_input.h"
#include "module_render.h"
#include "music/module/loader.h"
#include "offline_run.h"
#include "program/program_memory.h"

namespace arblex::kit {
namespace {

// Where the four signature bytes of a 31-sample module stand: 20 bytes of title, 31 sample headers
// of 30 bytes, 2 bytes and 128 orders come before them, 20 + 930 + 2 + 128 = 1080.
constexpr size_t signatureOffset = 1080;
constexpr const char* saveAs = "save it as a 4-channel ProTracker MOD (M.K.)";

// False when the text would reach past the end, so short files need no check of their own. `at`
// must not have wrapped: a caller that counts back from the end checks the size first.
bool startsWith(std::span<const uint8_t> bytes, size_t at, const char* text) {
    const size_t n = std::strlen(text);
    return bytes.size() >= at + n && std::memcmp(bytes.data() + at, text, n) == 0;
}

// Text, line ends and tabs included: what a text file holds where a module has its header.
bool text(std::span<const uint8_t> bytes) {
    for (uint8_t byte : bytes) {
        if ((byte < 0x20 && byte != '\n' && byte != '\r' && byte != '\t') || byte > 0x7E) {
            return false;
        }
    }
    return true;
}

// Stricter than text(): no line ends or tabs, since these bytes are quoted inside a one-line
// message.
bool printable(std::span<const uint8_t> bytes) {
    for (uint8_t byte : bytes) {
        if (byte < 0x20 || byte > 0x7E) return false;
    }
    return true;
}

// A module without a signature is the 15-sample layout: its volumes are 0..64,
// its song length 1..128 and its order table names patterns below 64.
bool plausibleFifteenSamples(std::span<const uint8_t> bytes) {
    // The song length is at 20 + 450 = 470 and the order table at 472, so a file under 600 bytes
    // cannot have this layout.
    constexpr size_t lengthAt = 20 + 15 * 30, ordersAt = lengthAt + 2;
    if (bytes.size() < ordersAt + 128) return false;
    for (size_t sample = 0; sample < 15; ++sample) {
        // Byte 25 of each 30-byte sample header is its volume; the first one is at 45.
        if (bytes[20 + sample * 30 + 25] > 64) return false;
    }
    const uint8_t length = bytes[lengthAt];
    if (length == 0 || length > 128) return false;
    // Checks all 128 entries, not just the first `length`: the more bytes must fit, the less
    // likely other data passes by chance.
    for (size_t i = 0; i < 128; ++i) {
        if (bytes[ordersAt + i] >= 64) return false;
    }
    return true;
}

std::string otherTracker(const char* what) {
    return std::string(what) + ": " + saveAs;
}

std::string notModule(const char* what) {
    return std::string("not a module (") + what +
           "); the music is a 4-channel ProTracker MOD (M.K.)";
}

}  // namespace

// Segments count in paragraphs of 16 bytes, so the difference times 16 is the pool's size in
// bytes. No module larger than that could be loaded.
uint32_t moduleFileLimit() {
    const PoolLayout pool{};
    return (pool.endSegment - pool.firstSegment) * 16u;
}

// Returns "" for a module that may go on to the engine. Known formats are tested first so that the
// maker reads what the file is, not just that it does not fit.
std::string notAFourChannelModule(std::span<const uint8_t> bytes) {
    if (bytes.empty()) return notModule("the file is empty");
    if (startsWith(bytes, 0, "Extended Module:")) return otherTracker("an XM module");
    if (startsWith(bytes, 44, "SCRM")) return otherTracker("an S3M module");
    if (startsWith(bytes, 0, "IMPM")) return otherTracker("an IT module");
    if (startsWith(bytes, 0, "MTM")) return otherTracker("an MTM module");
    if (startsWith(bytes, 0, "MMD")) return otherTracker("a MED module");
    if (startsWith(bytes, 0, "RIFF") && startsWith(bytes, 8, "WAVE"))
        return notModule("a WAV sound");
    if (startsWith(bytes, 0, "OggS")) return notModule("an Ogg sound");
    if (startsWith(bytes, 0, "fLaC")) return notModule("a FLAC sound");
    if (startsWith(bytes, 0, "ID3")) return notModule("an MP3 sound");
    const size_t head = std::min<size_t>(bytes.size(), signatureOffset + 4);
    if (std::memchr(bytes.data(), 0x1B, head) != nullptr || startsWith(bytes, 0, "SAUCE") ||
        (bytes.size() >= 128 && startsWith(bytes, bytes.size() - 128, "SAUCE00"))) {
        return notModule("an ANSI picture");
    }
    // Comes before the signature test, so a text that happens to have M.K. at 1080 is still
    // refused.
    if (text(bytes.first(head))) return notModule("it reads as text");
    if (bytes.size() >= signatureOffset + 4) {
        const auto signature = bytes.subspan(signatureOffset, 4);
        const std::string text(signature.begin(), signature.end());
        if (text == "M.K." || text == "M!K!" || text == "FLT4") return {};
        // A 15-sample module has other data at 1080, which may be printable by chance, so a file
        // that fits that layout is not refused for its signature.
        if (printable(signature) && !plausibleFifteenSamples(bytes)) {
            // One digit and CHN, or two digits and CH or CN: "6CHN" is reported as 6 channels and
            // "12CH" as 12.
            const bool channels = text[0] >= '1' && text[0] <= '9' && text.substr(1) == "CHN";
            const bool channels2 = text[0] >= '1' && text[0] <= '9' && text[1] >= '0' &&
                                   text[1] <= '9' &&
                                   (text.substr(2) == "CH" || text.substr(2) == "CN");
            if (channels || channels2 || text == "FLT8" || text == "OCTA" || text == "CD81") {
                return "the module's signature is '" + text + "' (" +
                       (text == "FLT8" || text == "OCTA" || text == "CD81"
                            ? std::string("8")
                            : text.substr(0, channels ? 1 : 2)) +
                       " channels): " + saveAs;
            }
            return "the module's signature is '" + text +
                   "', not a four-channel module this engine plays: " + saveAs;
        }
    }
    // Reached by files too short for a signature and by those whose four bytes are not printable
    // or whose layout fits 15 samples.
    if (!plausibleFifteenSamples(bytes)) {
        return notModule("neither a 31-sample MOD with M.K. nor a 15-sample one");
    }
    return {};
}

// `storedBytes` is what the issue's screens take; it decides how much memory is left for the
// module.
ModuleVerdict checkModule(std::span<const uint8_t> bytes, uint32_t storedBytes) {
    ModuleVerdict verdict;
    verdict.error = notAFourChannelModule(bytes);
    if (!verdict.error.empty()) return verdict;
    verdict.leaves = moduleMemoryFor(storedBytes);
    {
        // What the module's blocks take, loaded where memory is plenty.
        OfflineEngine roomy;
        uint16_t errorCode = 0;
        provideFileBytes(kitModuleName, bytes);
        // Counted after the file's bytes are provided and right before the start, so the
        // difference below covers what starting the module takes. Paragraphs times 16 give bytes.
        const uint32_t before = freeParagraphs();
        if (!roomy.start(kitModuleName, errorCode)) {
            verdict.error = "the music engine refuses the module: error " +
                            std::to_string(errorCode) + " (" + loadErrorText(errorCode) +
                            "); it plays four-channel MOD files in the 15- and 31-sample layouts";
            return verdict;
        }
        verdict.needs = (before - freeParagraphs()) * 16u;
    }
    // A module that needs exactly what is left still fits.
    if (verdict.needs > verdict.leaves) {
        // Rounded up to whole paragraphs, as memory is handed out in them: 100 bytes count as 112.
        const uint32_t screens = (storedBytes + 15) / 16 * 16;
        verdict.error = "the module needs " + byteCount(verdict.needs) + "; this issue leaves " +
                        byteCount(verdict.leaves) + " (of the reader's " +
                        byteCount(moduleFileLimit()) + ", the program keeps " +
                        byteCount(keptParagraphsFor(0) * 16u) + " and this issue's screens " +
                        byteCount(screens) +
                        "): shorten or resample its samples, drop unused patterns, or shorten "
                        "the articles";
        return verdict;
    }
    std::string why;
    // Rendered with the issue's real `storedBytes`, unlike the roomy load above, so a module that
    // passed the size check can still fail here. An error goes before the silence warning.
    const ModuleRender render = renderKitModule(bytes, storedBytes, why);
    if (!why.empty()) {
        verdict.error = why;
    } else if (render.silent) {
        verdict.warnings.push_back(
            "the module makes no sound at all (no notes, or every volume 0): the issue will be "
            "silent");
    }
    return verdict;
}

}  // namespace arblex::kit
