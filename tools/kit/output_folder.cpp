/*
 * Builds a folder of files in a temporary twin beside the target and swaps it in with one rename.
 * A prepare call checks the target and makes the twin, the writes fill it and note each file's
 * size and checksum, and commit carries over the maker's files, adds the marker and puts the
 * folder in place. The checksums in the last build's marker are what tell the kit's files from the
 * maker's. Signals only set a flag, which the writes and commit poll. Functions that can fail
 * return a message, empty on success, and the destructor clears away what was not committed.
 */
#include "output_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "about.h"
#include "command/command_line.h"
#include "content/issue_pack.h"
#include "kit_input.h"

namespace arblex::kit {
namespace {

namespace fs = std::filesystem;

// Written by the handler and polled elsewhere, hence the type the language lets a handler store
// to. A later signal overwrites an earlier one.
volatile std::sig_atomic_t caught = 0;
const int stopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void onStopSignal(int signal) {
    caught = signal;
}

std::string reason(int error) {
    return std::strerror(error);
}

std::string signalName(int signal) {
    return signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
}

// NAME.kit.EXT beside NAME.EXT; NAME.kit for a name without one.
fs::path kitName(const fs::path& relative) {
    // Only the last extension counts: "art/a.txt" becomes "art/a.kit.txt", and "a.tar.gz" becomes
    // "a.tar.kit.gz". A name such as ".notes" has no extension and becomes ".notes.kit".
    const fs::path name = relative.filename();
    const std::string stem = name.stem().string(), extension = name.extension().string();
    return relative.parent_path() / (stem + ".kit" + extension);
}

// Compares the paths as text, without the disk, so links must be resolved beforehand. "/a/b"
// against "/a" gives "b" and is inside; "/a" against "/a/b" gives ".." and is not. Equal paths
// give "." and count as inside.
bool isInside(const fs::path& inner, const fs::path& outer) {
    const fs::path relative = inner.lexically_relative(outer);
    return !relative.empty() && *relative.begin() != "..";
}

std::string markerText(const std::string& source, const auto& files) {
    std::ostringstream text;
    text << "arblex-kit " << arblexVersion << "\nsource " << source << "\n";
    // The path goes last because it may hold spaces: checksum 42 and size 512 give "file 0000002a
    // 512 my art.txt". prepareBuild reads these lines back, so the two must change together.
    for (const auto& file : files) {
        char line[32];
        std::snprintf(line, sizeof line, "%08x ", file.checksum);
        text << "file " << line << file.size << " " << file.relative << "\n";
    }
    return text.str();
}

}  // namespace

void catchStopSignals() {
    struct sigaction action {};
    // The flags stay zero, without SA_RESTART, so a signal makes a blocked write return EINTR and
    // the loop in write() can see it.
    action.sa_handler = &onStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : stopSignals) ::sigaction(signal, &action, nullptr);
}

int stopSignal() {
    return caught;
}

// The raise normally ends the process at once and no destructors run, so the OutputFolder has to
// be gone before this is called.
void endByStopSignal() {
    if (caught == 0) return;
    std::signal(caught, SIG_DFL);
    std::raise(caught);
}

OutputFolder::~OutputFolder() {
    std::error_code ignored;
    // After an exchange in commit, temporary_ names the target's old folder, and this is what
    // removes it. After a plain rename it is empty and nothing is removed.
    if (!temporary_.empty()) fs::remove_all(temporary_, ignored);
    if (!committed_) {
        for (const fs::path& made : madeParents_) fs::remove(made, ignored);  // only when empty
    }
}

// Call only once `caught` is set, and before the rename in commit: the message promises that the
// target has not changed.
std::string OutputFolder::stopped() const {
    return "stopped by " + signalName(caught) + "; " + shownArgument(asGiven_.string()) +
           " is as it was";
}

std::string OutputFolder::named(std::string message) const {
    const std::string from = printableText(temporary_.string());
    const std::string to = shownArgument(asGiven_.string());
    for (size_t at = message.find(from); at != std::string::npos; at = message.find(from, at)) {
        message.replace(at, from.size(), to);
        // The search goes on after the inserted text, so a match inside the new name is not
        // replaced again.
        at += to.size();
    }
    return message;
}

std::string OutputFolder::shown(const std::string& relative) const {
    return shownArgument((asGiven_ / relative).lexically_normal().string());
}

// The target as a whole name: "out/" and "." name the folder itself, whose
// temporary twin goes beside it, never inside.
void OutputFolder::aim(const fs::path& target) {
    asGiven_ = target;
    std::error_code error;
    fs::path whole = fs::absolute(target, error).lexically_normal();
    // In /w, "out/" becomes "/w/out/", whose last name is empty, and so "/w/out"; "." becomes
    // "/w/" and so "/w". makeTemporary needs that last name to build the twin's.
    if (whole.filename().empty() && whole.has_parent_path()) whole = whole.parent_path();
    target_ = whole;
}

std::string OutputFolder::makeTemporary() {
    // The twin shares the target's parent because a rename cannot cross file systems.
    const fs::path parent = target_.parent_path().empty() ? fs::path(".") : target_.parent_path();
    std::error_code error;
    // The folders made for the target go again if the target is never put in place.
    for (fs::path up = parent; !up.empty() && !fs::exists(up, error); up = up.parent_path()) {
        // Noted before they are made, deepest first: for a parent /w/a/b where only /w exists, the
        // list is /w/a/b, /w/a. The destructor removes them in that order, so each is empty by its
        // turn unless something else was put there.
        madeParents_.push_back(up);
        if (up == up.parent_path()) break;
    }
    fs::create_directories(parent, error);
    if (error) return "cannot make " + shownArgument(parent.string()) + ": " + error.message();
    std::string name = (parent / ("." + target_.filename().string() + ".kit-XXXXXX")).string();
    // mkdtemp replaces the six X's in the string's own buffer, so `name` holds the real path
    // afterwards.
    if (::mkdtemp(name.data()) == nullptr) {
        return "cannot make a folder beside " + shownArgument(asGiven_.string()) + ": " +
               reason(errno);
    }
    temporary_ = name;
    if (!targetExists_) {
        // The mask can be read only by setting it, so it is set to 0 and put straight back. A mask
        // of 022 gives a new folder mode 0755.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode_ = 0777 & ~mask;
    }
    return {};
}

std::string OutputFolder::prepareNew(const fs::path& dir) {
    aim(dir);
    struct stat status {};
    if (::lstat(target_.c_str(), &status) == 0) {
        std::error_code error;
        // lstat does not follow a link, so a symlink to an empty folder is refused too. is_empty
        // runs only for a folder; for anything else `error` stays clear and the second message is
        // chosen.
        if (!S_ISDIR(status.st_mode) || !fs::is_empty(dir, error) || error) {
            return shownArgument(dir.string()) +
                   (error ? ": " + error.message() : " exists and is not an empty folder");
        }
        targetExists_ = true;
        mode_ = status.st_mode & 07777;
    } else if (errno != ENOENT) {
        return "cannot reach " + shownArgument(dir.string()) + ": " + reason(errno);
    }
    return makeTemporary();
}

std::string OutputFolder::prepareBuild(const fs::path& source, const fs::path& out, bool force) {
    aim(out);
    std::error_code error;
    // The source must exist for canonical, while OUT may still be missing, hence weakly_canonical
    // below. Both have their links resolved, so an OUT reached through a link still counts as
    // inside the issue.
    source_ = fs::canonical(source, error);
    if (error) return "cannot resolve " + shownArgument(source.string()) + ": " + error.message();
    const fs::path where = fs::weakly_canonical(fs::absolute(out, error), error);
    if (error) return "cannot resolve " + shownArgument(out.string()) + ": " + error.message();
    const std::string named = shownArgument(out.string());
    if (where == source_ || isInside(where, source_)) {
        return named + " is the issue's folder or inside it: build into a folder beside it (" +
               shownArgument(source.string()) + "-out, say)";
    }
    // commit replaces OUT as a whole, and an issue within it would be moved and removed with the
    // old folder.
    if (isInside(source_, where)) {
        return "the issue's folder is inside " + named + ": build into a folder beside it";
    }
    struct stat status {};
    if (::lstat(target_.c_str(), &status) != 0) {
        if (errno != ENOENT) return "cannot reach " + named + ": " + reason(errno);
        return makeTemporary();
    }
    // A rename onto a link replaces the link and not the folder it leads to.
    if (S_ISLNK(status.st_mode)) {
        const fs::path to = fs::read_symlink(target_, error);
        return named + " is a symlink (to " + shownArgument(to.string()) +
               "); the kit does not build through one: name the folder itself";
    }
    if (!S_ISDIR(status.st_mode)) {
        return named + " is " + fileKind(status.st_mode) + ", not a folder: name a new folder";
    }
    targetExists_ = true;
    mode_ = status.st_mode & 07777;
    struct stat marker {};
    const fs::path markerPath = out / outputMarker;
    if (::lstat(markerPath.c_str(), &marker) == 0 && S_ISREG(marker.st_mode)) {
        InputReading reading = readInput(markerPath, 1 << 20);
        if (!reading.bytes) return "cannot read " + shown(outputMarker) + ": " + reading.error;
        std::istringstream lines(std::string(reading.bytes->begin(), reading.bytes->end()));
        std::string word, line;
        while (std::getline(lines, line)) {
            // Lines that do not parse as a file entry, the heading and source lines among them,
            // are passed over. A file whose entry is lost this way is later taken for the maker's
            // and kept.
            std::istringstream fields(line);
            Written file;
            std::string checksum;
            // std::ws drops the space after the size, and getline takes the rest of the line, so
            // spaces within a path survive.
            if (fields >> word && word == "file" && fields >> checksum >> file.size &&
                std::getline(fields >> std::ws, file.relative)) {
                file.checksum = static_cast<uint32_t>(std::strtoul(checksum.c_str(), nullptr, 16));
                kitsBefore_.push_back(file);
            }
        }
    } else if (!fs::is_empty(out, error) && !force) {
        return named + " is a folder the kit did not make (it has no " + std::string(outputMarker) +
               " marker): build into a new folder, or give --force to build into it anyway, "
               "keeping the files that are not the kit's (an OUT an older arblex-kit wrote has "
               "no marker either: remove it and build again)";
    }
    return makeTemporary();
}

fs::path OutputFolder::pathFor(const std::string& relative) {
    // A failure to make the folders is not reported here; the caller meets it on opening the path.
    // Without a later record() the file is missing from the marker, and the next build would take
    // it for the maker's.
    const fs::path path = temporary_ / relative;
    std::error_code ignored;
    fs::create_directories(path.parent_path(), ignored);
    return path;
}

std::string OutputFolder::record(const std::string& relative) {
    InputReading reading = readInput(temporary_ / relative, 1u << 31);
    if (!reading.bytes) return "cannot read back " + shown(relative) + ": " + reading.error;
    written_.push_back({relative, reading.bytes->size(), packChecksum(*reading.bytes)});
    return {};
}

std::string OutputFolder::write(const std::string& relative, std::span<const uint8_t> bytes,
                                bool executable) {
    if (caught != 0) return stopped();
    const fs::path path = temporary_ / relative;
    std::error_code error;
    fs::create_directories(path.parent_path(), error);
    if (error) return "cannot write " + shown(relative) + ": " + error.message();
    // O_EXCL makes a second write to the same path fail instead of replacing the first. The
    // process's mask still trims both modes.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          executable ? 0777 : 0666);
    if (fd < 0) return "cannot write " + shown(relative) + ": " + reason(errno);
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) {
            // The file is cut short here, but it is closed below, never entered in written_, and
            // goes with the temporary folder.
            if (caught != 0) break;
            continue;
        }
        if (wrote <= 0) {
            // errno is saved before close can change it. A write that takes no bytes sets no errno
            // and is reported as a full disk.
            const int why = wrote < 0 ? errno : ENOSPC;
            ::close(fd);
            return "cannot write " + shown(relative) + ": " + reason(why);
        }
        done += static_cast<size_t>(wrote);
    }
    // Some file systems report a failed write only at close, so its result counts as well.
    if (::close(fd) != 0) return "cannot write " + shown(relative) + ": " + reason(errno);
    if (caught != 0) return stopped();
    written_.push_back({relative, bytes.size(), packChecksum(bytes)});
    return {};
}

std::string OutputFolder::write(const std::string& relative, const std::string& text) {
    return write(relative, {reinterpret_cast<const uint8_t*>(text.data()), text.size()});
}

// Links every file of OUT's that is not one the kit wrote last time into the
// new folder (a link costs no room, and OUT stays whole until the rename).
std::string OutputFolder::carryMakersFiles(std::vector<std::string>& notes) {
    if (!targetExists_) return {};
    std::error_code error;
    // The walk gives a folder before its contents, so the folder exists in the twin by the time
    // its files are linked. Links to folders are not entered but carried as links.
    fs::recursive_directory_iterator it(target_, fs::directory_options::none, error), end;
    for (; !error && it != end; it.increment(error)) {
        const fs::path from = it->path();
        const fs::path relative = from.lexically_relative(target_);
        // The old marker is dropped; commit writes a new one.
        if (relative == outputMarker) continue;
        struct stat status {};
        if (::lstat(from.c_str(), &status) != 0)
            return "cannot reach " + shownArgument(from.string()) + ": " + reason(errno);
        const fs::path to = temporary_ / relative;
        struct stat there {};
        const bool taken = ::lstat(to.c_str(), &there) == 0;
        if (S_ISDIR(status.st_mode)) {
            if (taken && S_ISDIR(there.st_mode)) continue;
            if (!taken) {
                if (::mkdir(to.c_str(), status.st_mode & 07777) != 0)
                    return "cannot write " + shown(relative.string()) + ": " + reason(errno);
                continue;
            }
        } else if (S_ISREG(status.st_mode)) {
            // A file is the kit's own only if its path, size and checksum all match the last
            // marker; one the maker has edited fails this and is kept. The size is compared first
            // to save reading the file. The kit's own files are not carried, so those this build
            // no longer writes disappear. A file that cannot be read counts as the maker's.
            const auto kits =
                std::find_if(kitsBefore_.begin(), kitsBefore_.end(),
                             [&](const Written& w) { return w.relative == relative.string(); });
            if (kits != kitsBefore_.end() && static_cast<uint64_t>(status.st_size) == kits->size) {
                InputReading reading = readInput(from, static_cast<size_t>(kits->size));
                if (reading.bytes && packChecksum(*reading.bytes) == kits->checksum)
                    continue;  // the kit's own
            }
        }
        if (taken) {
            // The kit's new file steps aside; the maker's keeps its name.
            const fs::path aside = temporary_ / kitName(relative);
            // RENAME_NOREPLACE makes this fail when the .kit name is taken too, instead of
            // overwriting that file.
            if (::renameat2(AT_FDCWD, to.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) != 0) {
                return "cannot keep " + shown(relative.string()) +
                       " and write the kit's beside it as " + shown(kitName(relative).string()) +
                       ": " + reason(errno);
            }
            for (Written& w : written_) {
                // Moving a folder aside moves what it holds: if the maker has a file "art" and the
                // kit wrote "art/a.txt", the entry becomes "art.kit/a.txt". The marker is made
                // from these entries, so they must name the files where they ended up.
                const std::string prefix = relative.string();
                if (w.relative == prefix) {
                    w.relative = kitName(relative).string();
                } else if (w.relative.rfind(prefix + "/", 0) == 0) {
                    w.relative = kitName(relative).string() + w.relative.substr(prefix.size());
                }
            }
            notes.push_back(shown(relative.string()) +
                            " is not the kit's: left as it is, written as " +
                            kitName(relative).filename().string());
        }
        if (S_ISDIR(status.st_mode)) {
            if (::mkdir(to.c_str(), status.st_mode & 07777) != 0)
                return "cannot write " + shown(relative.string()) + ": " + reason(errno);
            continue;
        }
        // With flags 0 a symlink is linked itself, not its target. Where linking fails, as on a
        // file system without hard links, links and regular files are copied instead.
        if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0) continue;
        std::error_code copied;
        if (S_ISLNK(status.st_mode)) {
            fs::copy_symlink(from, to, copied);
        } else if (S_ISREG(status.st_mode)) {
            fs::copy_file(from, to, copied);
        } else {
            copied = std::make_error_code(std::errc::not_supported);
        }
        if (copied) return "cannot keep " + shown(relative.string()) + ": " + copied.message();
    }
    // A failed step ends the loop, so the error is looked at here, before commit could replace OUT
    // with an incomplete copy.
    if (error) return "cannot read " + shownArgument(asGiven_.string()) + ": " + error.message();
    return {};
}

std::string OutputFolder::commit(std::vector<std::string>& notes) {
    // Has to come before the marker, since it may rename entries in written_.
    if (std::string error = carryMakersFiles(notes); !error.empty()) return error;
    // Only prepareBuild sets source_, so a folder made by `new` gets no marker.
    if (!source_.empty()) {
        const std::vector<Written> files = written_;
        if (std::string error = write(outputMarker, markerText(source_.string(), files));
            !error.empty())
            return error;
    }
    if (caught != 0) return stopped();
    // mkdtemp made the folder with mode 0700. The final mode waits until the writes are over, as
    // one without write permission would block them.
    if (::chmod(temporary_.c_str(), mode_) != 0)
        return "cannot write " + shownArgument(asGiven_.string()) + ": " + reason(errno);
    // Every file on the disk before the folder takes OUT's name: a power cut
    // after the rename must not leave OUT with files that lost their bytes.
    if (std::string error = syncFolder(temporary_); !error.empty()) return error;
    // An empty folder is replaced at once; a folder with files changes places
    // with the new one in one step, and its old files go after.
    std::error_code ignored;
    const fs::path here = fs::current_path(ignored);  // before: the old folder moves
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        // Either code may mean that the target folder holds files; any other is a real failure.
        if (errno != ENOTEMPTY && errno != EEXIST) {
            return "cannot put " + shownArgument(asGiven_.string()) + " in place: " + reason(errno);
        }
        // Both names exist throughout, so OUT is never missing. temporary_ now names the old
        // folder and is left set for the destructor; the maker's linked files live on through
        // their links in the new one.
        if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) !=
            0) {
            return "cannot put " + shownArgument(asGiven_.string()) + " in place: " + reason(errno);
        }
        if (here == target_ || isInside(here, target_)) {
            notes.push_back(shown("") +
                            " was replaced as a whole: a shell inside it sees the old, "
                            "removed folder until it enters it again (cd " +
                            shown("") + ")");
        }
    } else {
        temporary_.clear();
    }
    committed_ = true;
    // The rename itself on the disk: the folder that holds OUT.
    syncFolder(target_.parent_path().empty() ? fs::path(".") : target_.parent_path());
    return {};
}

// syncfs: one call for every file written or linked into the folder, however
// it was written (the wav, the copied program).
std::string OutputFolder::syncFolder(const fs::path& folder) const {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return "cannot write " + shownArgument(asGiven_.string()) + ": " + reason(errno);
    // syncfs flushes the whole file system the folder is on, and fsync then covers the folder
    // itself.
    const bool synced = ::syncfs(fd) == 0 && ::fsync(fd) == 0;
    const int why = errno;
    ::close(fd);
    if (!synced) return "cannot write " + shownArgument(asGiven_.string()) + ": " + reason(why);
    return {};
}

}  // namespace arblex::kit
