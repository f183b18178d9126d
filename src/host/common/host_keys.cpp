/*
 * Looks at typed codes one by one and acts on M through the installed callbacks.
 */
#include "host/common/host_keys.h"

namespace arblex {
namespace {

HostKeys installed;

}  // namespace

void installHostKeys(HostKeys keys) {
    installed = keys;
}

bool HostKeyFilter::take(uint8_t code) {
    // The right arrow's scan code, 77, equals 'M', so it must pass untested.
    if (afterExtendedPrefix_) {
        afterExtendedPrefix_ = false;
        return false;
    }
    if (code == 0) {
        afterExtendedPrefix_ = true;
        return false;
    }
    if (code != 'm' && code != 'M') return false;
    if (installed.answered == nullptr || !installed.answered()) return false;
    if (installed.toggleMute != nullptr) installed.toggleMute();
    return true;
}

}  // namespace arblex
