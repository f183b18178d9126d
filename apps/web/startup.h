// The browser as the VGA's monitor, keyboard and sound card. The page draws
// the text memory at its own frame rate, so the host only has to let the
// foreground wait, take keys, and answer the audio callback.
#pragma once

namespace arblex {

// Attaches the virtual VGA, installs the waiter and the page's sound output,
// and arranges the clean-up.
void startWebHosts();

}  // namespace arblex
