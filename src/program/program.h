// The program driver: the start-up question, the music, the menu and viewer
// loop, and the fixed shut-down order.
#pragma once
#include <cstdint>
#include <string>

namespace arblex {

extern uint8_t soundOn;
extern const char startupText[];
extern const char musicFileName[];
// A pack's first two start-up lines in place of the built-in ones.
void useStartupLines(const std::string& first, const std::string& second);
const char* issueStartupText();
// A kit issue's name, for a window's title; empty for the built-in issue.
void useIssueName(const std::string& name);
const std::string& carriedIssueName();
// Paragraphs the program keeps when it makes room for the music.
uint16_t keptProgramParagraphs();

[[noreturn]] void runProgram();

}  // namespace arblex
