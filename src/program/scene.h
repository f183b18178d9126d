// Which screen the reader has in front of them, for hosts that show a hint
// or route a gesture, and whether a fade is on. The driver writes it; hosts only read it, from any
// thread.
#pragma once
#include <atomic>
#include <cstdint>

namespace arblex {

enum class Scene : uint8_t { question, menu, viewer, closing };

// Set by the driver at each change of screen; never read by the logic itself.
extern std::atomic<Scene> currentScene;

// True while the driver fades the palette in or out: a host asked for less
// motion presents a fade's first and last step only (the fade itself runs on).
extern std::atomic<bool> fadeRunning;

}  // namespace arblex
