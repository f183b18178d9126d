// Read-only files with 16-bit handles; every failure is a false result.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace arblex {

// A plain name (no '/') that is no file in the current directory is looked
// for in each search folder in turn, as DOS's APPEND did; other names are
// opened as they are.
bool openFile(const char* name, uint16_t& handle);
bool seekFile(uint16_t handle, uint32_t position);
// Reads up to count bytes (at most 65534); a short read at the end is no failure.
bool readFile(uint16_t handle, void* buffer, uint16_t count);
bool closeFile(uint16_t handle);

// The host's folders for plain names, in order; none unless it sets them.
// After each open of a plain name the report, when set, hears which file was
// opened or every place that was tried.
void setFileSearch(std::vector<std::string> folders, void (*report)(const std::string& note));

// From now on `name` opens these bytes instead of a file on disk (a pack
// carries its module so); with no bytes the name opens nothing. False when
// the host could not hold the bytes.
bool provideFileBytes(const char* name, std::span<const uint8_t> bytes);

}  // namespace arblex
