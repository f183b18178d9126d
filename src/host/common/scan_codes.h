// The scan codes of the extended keys, as the DOS console gives them after a 0.
#pragma once
#include <cstdint>

namespace arblex::scanCode {

constexpr uint8_t f1 = 59, home = 71, up = 72, pageUp = 73, left = 75, right = 77, end = 79,
                  down = 80, pageDown = 81, insert = 82, del = 83;

}  // namespace arblex::scanCode
