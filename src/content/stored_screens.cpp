#include "content/stored_screens.h"

#include "content/storage_blocks.h"

namespace arblex {

// The screens lie in the last storage block right after articles 11 and 12;
// their cells are plain bytes, so viewing them as a TextScreen is exact.
const TextScreen& menuScreen =
    *reinterpret_cast<const TextScreen*>(articleData(menuScreenLocation));
const TextScreen& exitScreen =
    *reinterpret_cast<const TextScreen*>(articleData(exitScreenLocation));

}  // namespace arblex
