// The one error a source can raise; where it happened is added on the way out.
#pragma once
#include <stdexcept>
#include <string>

namespace arblex::modc {

struct SourceError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace arblex::modc
