// Whether the music engine plays a module the way its maker expects.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace arblex::kit {

// "" when the engine loads the file at `path` (whose bytes are `bytes`) as a
// four-channel module; otherwise what is wrong and what is allowed.
std::string checkModule(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace arblex::kit
