/*
 * Reads an input file whole, up to a size limit, and turns each refusal into text that says what
 * the file is. readFolderInput resolves both the folder and the file in it, checks that one lies
 * inside the other and passes the resolved path to readInput. That one opens the file, checks type
 * and size on the open descriptor and only then reads. Either way the caller gets an InputReading
 * that holds bytes or an error.
 */
#include "kit_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "command/command_line.h"

namespace arblex::kit {
namespace {

namespace fs = std::filesystem;

// Leaves `bytes` unset, which sets a failure apart from an empty file: that one has bytes, of
// length 0.
InputReading failed(std::string why, bool missing = false) {
    InputReading reading;
    reading.error = std::move(why);
    reading.missing = missing;
    return reading;
}

// Compares whole path components, not characters, so /a/bc is not inside /a/b. Both paths must
// already be canonical, as a ".." or a symlink would be compared by its name alone.
bool inside(const fs::path& folder, const fs::path& file) {
    auto f = folder.begin();
    auto p = file.begin();
    for (; f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;  // a trailing separator
        if (p == file.end() || *p != *f) return false;
    }
    return true;
}

}  // namespace

std::string byteCount(uint64_t bytes) {
    std::string digits = std::to_string(bytes);
    // Works from the right so that a comma put in does not shift the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567.
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<size_t>(at), ",");
    }
    return digits + (bytes == 1 ? " byte" : " bytes");
}

std::string fileKind(unsigned mode) {
    if (S_ISREG(mode)) return "a file";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symlink";
    return "not a regular file";
}

InputReading readInput(const fs::path& path, size_t limit) {
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer; fstat
    // then refuses it before anything is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // errno is saved before any further call, since close and the building of strings may
        // change it.
        const int reason = errno;
        return failed(std::string("cannot open it: ") + std::strerror(reason), reason == ENOENT);
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        const int reason = errno;
        ::close(fd);
        return failed(std::string("cannot read it: ") + std::strerror(reason));
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return failed("it is " + fileKind(status.st_mode) + ", not a file");
    }
    auto tooLarge = [&](uint64_t size) {
        // Reading stops at limit + 1 bytes, so the full size is then unknown and the text says
        // "over"; a larger size from fstat is given exactly.
        return failed("it is " + std::string(size > limit + 1 ? "" : "over ") + byteCount(size) +
                      "; at most " + byteCount(limit) + " are taken");
    };
    if (static_cast<uint64_t>(status.st_size) > limit) {
        ::close(fd);
        return tooLarge(static_cast<uint64_t>(status.st_size));
    }
    // The size can change under us (a file being written, /proc): read at most one byte more.
    std::vector<uint8_t> bytes(static_cast<size_t>(status.st_size) + 1);
    size_t have = 0;
    for (;;) {
        // The buffer starts one byte larger than fstat's size, so a file that has not grown ends
        // with a read of 0 and no resize. A full buffer grows up to limit + 1 bytes; filling that
        // proves the file too large.
        if (have == bytes.size()) {
            if (have > limit) break;
            bytes.resize(std::min(limit + 1, have * 2 + 4096));
        }
        const ssize_t got = ::read(fd, bytes.data() + have, bytes.size() - have);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            const int reason = errno;
            ::close(fd);
            return failed(std::string("cannot read it: ") + std::strerror(reason));
        }
        if (got == 0) break;
        have += static_cast<size_t>(got);
    }
    ::close(fd);
    if (have > limit) return tooLarge(have);
    bytes.resize(have);
    InputReading reading;
    reading.bytes = std::move(bytes);
    return reading;
}

InputReading readFolderInput(const fs::path& folder, const std::string& relative, size_t limit) {
    const fs::path path = folder / relative;
    struct stat link {};
    // lstat looks at the link itself, so a symlink whose target is gone is not reported as missing
    // here.
    if (::lstat(path.c_str(), &link) != 0) {
        const int reason = errno;
        if (reason == ENOENT) return failed("the folder has no such file", true);
        return failed(std::string("cannot reach it: ") + std::strerror(reason));
    }
    std::error_code error;
    const fs::path base = fs::canonical(folder, error);
    if (error) return failed("cannot resolve the folder: " + error.message());
    const fs::path target = fs::canonical(path, error);
    if (error) {
        if (S_ISLNK(link.st_mode)) {
            std::error_code ignored;
            const fs::path to = fs::read_symlink(path, ignored);
            return failed("it is a symlink to " + shownArgument(to.string()) +
                          ", which does not exist (a dangling symlink)");
        }
        return failed("cannot resolve it: " + error.message());
    }
    if (!inside(base, target)) {
        return failed("it leads outside the folder, to " + shownArgument(target.string()) +
                      "; copy the file into the folder instead of linking to it");
    }
    return readInput(target, limit);
}

}  // namespace arblex::kit
