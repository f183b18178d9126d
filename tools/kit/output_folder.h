// Where `new` and `build` write: a temporary folder beside the target, renamed
// into place only once everything is written, so that a full disk, SIGINT or
// SIGTERM leave the target as it was. OUT carries a marker naming the source,
// the version and the files the kit wrote; files in OUT that are not the
// kit's are kept, and a file of the kit's that would take a kept one's name is
// written beside it as NAME.kit.EXT.
#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace arblex::kit {

constexpr char outputMarker[] = ".arblex-kit";

// SIGINT, SIGTERM and SIGHUP from now on stop the writing at the next file;
// stopSignal() says which came (0: none).
void catchStopSignals();
int stopSignal();
// Gives the signal that stopped the writing its default effect, once the
// temporary folder is gone, so the caller sees how the kit ended.
void endByStopSignal();

class OutputFolder {
  public:
    ~OutputFolder();  // removes the temporary folder unless committed

    // For `build`: OUT is new, empty, or a folder the kit made (force: any
    // folder). `source` is the folder, which OUT must not be or lie in.
    std::string prepareBuild(const std::filesystem::path& source, const std::filesystem::path& out,
                             bool force);
    // For `new`: DIR is new or an empty folder.
    std::string prepareNew(const std::filesystem::path& dir);

    // Writes one file (its folders made as needed) into the temporary folder.
    std::string write(const std::string& relative, std::span<const uint8_t> bytes,
                      bool executable = false);
    std::string write(const std::string& relative, const std::string& text);
    // Where a writer that opens files itself puts `relative`; record() it after.
    std::filesystem::path pathFor(const std::string& relative);
    std::string record(const std::string& relative);

    // Carries OUT's files that are not the kit's over, writes the marker and
    // puts the folder in place. `notes` gets one line per kept file that had
    // one of the kit's names.
    std::string commit(std::vector<std::string>& notes);

    // "OUT/README.txt", as the maker named OUT.
    std::string shown(const std::string& relative) const;
    // A writer's own message about a file it wrote here, naming OUT's file instead.
    std::string named(std::string message) const;

  private:
    struct Written {
        std::string relative;
        uint64_t size;
        uint32_t checksum;
    };
    void aim(const std::filesystem::path& target);
    std::string makeTemporary();
    std::string stopped() const;
    std::string carryMakersFiles(std::vector<std::string>& notes);
    std::string syncFolder(const std::filesystem::path& folder) const;

    std::filesystem::path target_, temporary_, source_;
    std::filesystem::path asGiven_;                   // as the maker named it, for messages
    std::vector<std::filesystem::path> madeParents_;  // deepest first
    std::vector<Written> written_;
    std::vector<Written> kitsBefore_;  // from OUT's marker
    bool targetExists_ = false;
    bool committed_ = false;
    unsigned mode_ = 0755;
};

}  // namespace arblex::kit
