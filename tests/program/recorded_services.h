// Fakes of every service the driver calls; each call is logged by name.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace arblex {

struct DriverScript {
    std::deque<uint8_t> keys;         // what readKey returns
    std::deque<uint16_t> selections;  // what each runMenu leaves in selection
};

struct ProgramExited {
    uint8_t code;
};

extern DriverScript driverScript;
extern std::vector<std::string> driverLog;
extern std::string printedText;
void resetRecordedServices();

}  // namespace arblex
