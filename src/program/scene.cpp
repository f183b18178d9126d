/*
 * Starts the shared state at the question, with no fade running.
 */
#include "program/scene.h"

namespace arblex {

std::atomic<Scene> currentScene{Scene::question};
std::atomic<bool> fadeRunning{false};

}  // namespace arblex
