// Turns the bytes a terminal sends into DOS key codes: ordinary keys as their
// byte, extended keys as 0 and their scan code.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/common/scan_codes.h"

namespace arblex {

using KeySequence = std::pair<std::string, uint8_t>;  // bytes -> scan code

// The xterm, VT220, rxvt and Linux console forms.
std::vector<KeySequence> commonKeySequences();

class KeyDecoder {
  public:
    explicit KeyDecoder(std::vector<KeySequence> extra = {});

    // Appends the codes of every key complete in the bytes seen so far.
    void feed(const uint8_t* bytes, size_t count, std::vector<uint8_t>& codes);
    // True while a prefix of a longer sequence waits for its rest.
    bool pending() const { return !buffer_.empty(); }
    // The wait is over: what is pending is taken as typed (a lone Esc is Esc).
    void flush(std::vector<uint8_t>& codes);

  private:
    enum class Match { none, partial, complete };
    void decode(std::vector<uint8_t>& codes, bool final);
    Match matchEscape(size_t& length, uint8_t& scan) const;
    Match matchControlSequence(size_t& length, uint8_t& scan) const;
    Match matchUtf8(size_t& length, int& code) const;

    std::vector<KeySequence> sequences_;
    std::string buffer_;
};

}  // namespace arblex
