// Test hook: makes chosen calls of a platform service refuse, as a full disk,
// a bad sector or exhausted memory would. Production code never arms it.
#pragma once
#include <cstdint>

namespace arblex {

enum class Service : uint8_t { alloc, free, resize, open, seek, read, close, count };

// Refuse the nth call (1-based, counted from now) of the service.
void refuseCall(Service service, uint32_t nth);
// Refuse every call of the service from now on.
void refuseAllCalls(Service service);
void clearFaults();
// Counts one call of the service; true when this call must be refused.
bool faultStrikes(Service service);

}  // namespace arblex
