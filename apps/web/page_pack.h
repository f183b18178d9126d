// A maker's issue on the generic page: a script beside index.html
// (issue-pack.js, written by arblex-kit) carries the pack.
#pragma once

namespace arblex {

// True when the page carries no pack, or a sound one that now replaces the
// built-in issue; false after telling the page why the pack is refused.
bool takePagePack();

}  // namespace arblex
