#include "page_pack.h"

#include <emscripten.h>

#include <cstdint>
#include <string>
#include <vector>

#include "program/packed_issue.h"

namespace arblex {
namespace {

// issue-pack.js sets globalThis.arblexIssuePack to the pack in base64, which
// works from file:// where fetching a file beside the page does not.
// The bodies are JavaScript, which the formatter would break.
// clang-format off
EM_JS(int, arblex_page_pack_size, (), {
    const text = globalThis.arblexIssuePack;
    // The kit's page says it carries a pack: without one it must not run the built-in issue.
    if (typeof text !== 'string') return document.querySelector('meta[name="arblex-issue-pack"]') ? -2 : -1;
    let bytes = new Uint8Array(0);  // not base64: refused as an empty pack
    try {
        const binary = atob(text);
        bytes = new Uint8Array(binary.length);
        for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
    } catch (e) {
    }
    Module.arblexPackBytes = bytes;
    return bytes.length;
});

EM_JS(void, arblex_page_pack_copy, (uint8_t* to), {
    HEAPU8.set(Module.arblexPackBytes, to);
    delete Module.arblexPackBytes;
});

EM_JS(void, arblex_page_pack_refused, (const char* why, int length), {
    const reason = String.fromCharCode.apply(null, HEAPU8.subarray(why, why + length));
    const text = 'The issue cannot be shown: ' + reason;
    console.error(text);
    const line = document.getElementById('credit');
    if (line) line.textContent = text;
    if (globalThis.arblexPage) globalThis.arblexPage.fail(reason);
});
// clang-format on

}  // namespace

bool takePagePack() {
    const int size = arblex_page_pack_size();
    if (size == -2) {
        const std::string why =
            "the issue's pack (issue-pack.js beside index.html) is missing, cut short or broken";
        arblex_page_pack_refused(why.c_str(), static_cast<int>(why.size()));
        return false;
    }
    if (size < 0) return true;
    std::vector<uint8_t> pack(static_cast<size_t>(size));
    arblex_page_pack_copy(pack.data());
    std::string error;
    if (startPackedIssue(pack, error)) return true;
    arblex_page_pack_refused(error.c_str(), static_cast<int>(error.size()));
    return false;
}

}  // namespace arblex
