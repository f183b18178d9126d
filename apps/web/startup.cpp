#include "startup.h"

#include <emscripten.h>

#include "dos/process.h"
#include "host/web/web_audio.h"
#include "host/web/web_waiter.h"
#include "pc/sound_output.h"
#include "pc/vga.h"
#include "pc/waiter.h"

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

void startWebHosts() {
    attachVga();
    installWaiter(&webWaiter());
    installSoundOutput(&webSoundOutput());
    addShutdownHook(&tellPageEnded);
    // Hooks run newest first: the sound stops before the end is told.
    addShutdownHook(&stopSoundOutput);
}

}  // namespace arblex
