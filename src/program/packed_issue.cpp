/*
 * Turns a pack's bytes into the running issue by handing each part to the module that uses it. The
 * two steps that can fail, decoding and providing the music file, come before the name, start-up
 * lines and content are replaced.
 */
#include "program/packed_issue.h"

#include "content/issue_pack.h"
#include "content/stored_issue.h"
#include "dos/files.h"
#include "program/program.h"

namespace arblex {
namespace {
std::string musicNote;
bool usesIce = false;
}  // namespace

bool packedIssueUsesIce() {
    return usesIce;
}

std::string packedMusicNote() {
    return musicNote;
}

bool startPackedIssue(std::span<const uint8_t> bytes, std::string& error) {
    PackReading reading = decodePack(bytes);
    if (!reading.pack) {
        error = reading.error;
        return false;
    }
    IssuePack& pack = *reading.pack;
    if (!provideFileBytes(musicFileName, pack.module)) {
        error = "cannot hold the pack's module in memory";
        return false;
    }
    // An empty module is a valid, silent pack, not an error.
    musicNote = pack.module.empty() ? "music: none, the issue's pack is silent"
                                    : "music: the issue's pack's module, " +
                                          std::to_string(pack.module.size()) + " bytes";
    usesIce = pack.ice;
    useStartupLines(pack.startup[0], pack.startup[1]);
    useIssueName(pack.name);
    // Last, because the move gives the pack away and the lines above still read from it.
    usePackedIssue(std::move(pack));
    return true;
}

}  // namespace arblex
