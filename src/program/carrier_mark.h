// A mark inside the program file that says this copy was built to carry an
// issue. It lives in a data section of its own, which `strip` keeps while it
// drops what was appended after the image, so a copy that lost its pack can
// tell and refuse instead of quietly showing the built-in issue.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace arblex {

constexpr char carrierSectionName[] = ".arblex_carrier";

// True when the running program's mark is set.
bool carriesIssue();

// Sets the mark in a program file's bytes (a 64-bit ELF image); false, with
// the reason, when the image has no such section.
bool markCarrier(std::vector<uint8_t>& image, std::string& error);

}  // namespace arblex
