// What a presenter implements: it takes frames of the virtual display. The
// frame pacer decides when; the presenter only says whether it can take one.
#pragma once
#include "pc/display_snapshot.h"

namespace arblex {

class Display {
  public:
    virtual ~Display() = default;
    // True while the last frame has not been taken yet (a slow terminal).
    virtual bool busy() = 0;
    // Returns once the last frame has been taken, for frames that must go out.
    virtual void finishFrame() = 0;
    // Brings the presenter up to date with the snapshot.
    virtual void show(const DisplaySnapshot& snapshot) = 0;
};

}  // namespace arblex
