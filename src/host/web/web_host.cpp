#include "host/web/web_host.h"

#include <emscripten.h>

#include "host/web/web_waiter.h"
#include "platform/host_wait.h"
#include "platform/process.h"
#include "platform/sound_host.h"
#include "platform/vga.h"

namespace arblex {
namespace {

// The page keeps showing the last frame; it only learns that nothing will change any more.
EM_JS(void, arblex_page_ended, (), {
    if (Module.arblexEnded) Module.arblexEnded();
});

void tellPageEnded() {
    arblex_page_ended();
}

}  // namespace

void startWebHost() {
    attachVga();
    installHostWaiter(&webWaiter());
    addShutdownHook(&tellPageEnded);
    addShutdownHook(
        &stopSoundHost);  // hooks run newest first: the sound stops before the end is told
}

}  // namespace arblex
