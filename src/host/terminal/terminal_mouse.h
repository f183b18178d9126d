// The mouse in a terminal that reports it in SGR form (mode 1006): asked
// after the start-up probe (DECRQM, then a cursor report that every terminal
// answers, so that one that knows no DECRQM is not waited for), switched on
// only where the terminal said it knows the mode, and given back with the
// rest of the terminal's modes. Reports become the keys the program reads,
// as the window's gestures do.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "program/scene.h"

namespace arblex {

// What asks; the answers end with a cursor report.
std::string mouseQuery();
constexpr const char* mouseOn = "\x1b[?1000h\x1b[?1006h";
constexpr const char* mouseOff = "\x1b[?1006l\x1b[?1000l";

// Takes the answers to mouseQuery out of input, passing every other byte on.
class MouseQueryReader {
  public:
    void feed(const uint8_t* bytes, size_t size, std::vector<uint8_t>& keys);
    // Whatever is held, given up as keys.
    void flush(std::vector<uint8_t>& keys);
    bool done() const { return done_; }
    bool reportsSgr() const { return sgr_; }

  private:
    std::string held_;
    bool done_ = false;
    bool sgr_ = false;
};

// SGR mouse reports (ESC [ < button ; column ; row M or m) out of input, as
// keys: the wheel as Ups and Downs (as many a notch as the hands record
// says), a left click on a menu title as the keys that open it, the right
// and back buttons as Esc. Other bytes are passed on as they came.
class MouseReports {
  public:
    void feed(const uint8_t* bytes, size_t size, Scene scene, const uint8_t* textMemory,
              std::vector<uint8_t>& rest, std::vector<uint8_t>& codes);

  private:
    std::string held_;  // a report cut off at the end of a read
};

}  // namespace arblex
