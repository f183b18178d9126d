// ARBLEX_LOG, opened for appending without ever blocking: a FIFO that nobody
// reads is a log that cannot be opened, not a program that hangs before it draws.
#pragma once
#include <string>

namespace arblex {

// The descriptor (blocking again once open), or -1 with the reason in error.
int openLogFile(const char* path, std::string& error);

}  // namespace arblex
