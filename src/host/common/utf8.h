// One code point at a time from UTF-8 text, strictly: overlong forms,
// surrogates, values past U+10FFFF and bytes that never start a sequence are
// malformed, so no byte pattern can pass for a key it does not spell.
#pragma once
#include <cstddef>
#include <string_view>

namespace arblex {

struct Utf8Read {
    enum class Result { complete, partial, malformed };
    Result result = Result::malformed;
    char32_t codePoint = 0;  // when complete
    size_t length = 0;       // bytes of the code point, when complete
};

// Reads the code point at the front of bytes (not empty). Partial: the bytes
// end inside a sequence that is well formed so far.
Utf8Read readUtf8(std::string_view bytes);

}  // namespace arblex
