// What the issue's art shows, in words: one line a screen, the articles in
// order, then the menu and the closing screen; a blank line says "art".
#pragma once

namespace arblex {

// The built-in issue's descriptions, as alt.txt beside its .ans sources has them.
const char* issueArtDescriptions();

}  // namespace arblex
