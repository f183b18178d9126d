#include "dos/files.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>

#include "dos/dos_state.h"
#include "dos/faults.h"

namespace arblex {
namespace {

// DOS handles 0-4 are the standard devices; files start at 5.
constexpr uint16_t firstFileHandle = 5;
std::map<uint16_t, int>& openFiles = machine::dos.openFiles;

// Host configuration, not machine state: a machine reset keeps it.
std::vector<std::string> searchFolders;
void (*searchReport)(const std::string&) = nullptr;

int descriptorOf(uint16_t handle) {
    auto it = openFiles.find(handle);
    return it == openFiles.end() ? -1 : it->second;
}

// Non-blocking, so that a FIFO cannot hold the open up; only a regular file
// is a file here. -1 when there is none.
int openRegularFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        ::fcntl(fd, F_SETFL, O_RDONLY) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Names served from memory: the host path that holds their bytes, or "" for none.
std::map<std::string, std::string> providedFiles;

// A file the host keeps in memory: an anonymous memory file here, a file in
// the in-memory file system of the page.
std::string holdBytes(std::span<const uint8_t> bytes) {
#ifdef __EMSCRIPTEN__
    const std::string path = "/provided-" + std::to_string(providedFiles.size());
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
#else
    int fd = ::memfd_create("arblex-provided", MFD_CLOEXEC);
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
#endif
    if (fd < 0) return {};
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) break;
        done += static_cast<size_t>(wrote);
    }
#ifdef __EMSCRIPTEN__
    ::close(fd);
#endif
    return done == bytes.size() ? path : std::string();
}

int openSearched(const char* name) {
    int fd = openRegularFile(name);
    if (std::strchr(name, '/') != nullptr) return fd;
    std::string tried = "./";
    tried += name;
    for (size_t i = 0; fd < 0 && i < searchFolders.size(); ++i) {
        const std::string path = searchFolders[i] + "/" + name;
        fd = openRegularFile(path);
        if (fd < 0)
            tried += ", " + path;
        else
            tried = path;
    }
    if (searchReport != nullptr)
        searchReport(fd >= 0 ? "opened " + tried : std::string(name) + " not found in " + tried);
    return fd;
}

}  // namespace

void setFileSearch(std::vector<std::string> folders, void (*report)(const std::string& note)) {
    searchFolders = std::move(folders);
    searchReport = report;
}

bool provideFileBytes(const char* name, std::span<const uint8_t> bytes) {
    std::string path = bytes.empty() ? std::string() : holdBytes(bytes);
    providedFiles[name] = path;
    return bytes.empty() || !path.empty();
}

bool openFile(const char* name, uint16_t& handle) {
    if (faultStrikes(Service::open) || name == nullptr) return false;
    // Bytes the host provides for a name come before any file of that name.
    if (auto provided = providedFiles.find(name); provided != providedFiles.end()) {
        if (provided->second.empty()) return false;
        name = provided->second.c_str();
    }
    const int fd = openSearched(name);
    if (fd < 0) return false;
    uint16_t candidate = firstFileHandle;
    while (openFiles.count(candidate) != 0) ++candidate;
    openFiles[candidate] = fd;
    handle = candidate;
    return true;
}

bool seekFile(uint16_t handle, uint32_t position) {
    int fd = descriptorOf(handle);
    if (faultStrikes(Service::seek) || fd < 0) return false;
    return ::lseek(fd, static_cast<off_t>(position), SEEK_SET) >= 0;
}

bool readFile(uint16_t handle, void* buffer, uint16_t count) {
    int fd = descriptorOf(handle);
    if (faultStrikes(Service::read) || fd < 0 || count > 65534) return false;
    auto* target = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < count) {
        ssize_t got = ::read(fd, target + done, count - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;  // end of file: fewer bytes, not a failure
        done += static_cast<size_t>(got);
    }
    return true;
}

bool closeFile(uint16_t handle) {
    int fd = descriptorOf(handle);
    if (faultStrikes(Service::close) || fd < 0) return false;
    openFiles.erase(handle);
    return ::close(fd) == 0;
}

}  // namespace arblex
