// The keys a host keeps for itself once the start-up question is answered
// (M: the sound output muted or back); at the question every key answers it.
// The composition root says how to tell and what to do, so hosts need not
// know the program or the sound output.
#pragma once
#include <cstdint>

namespace arblex {

struct HostKeys {
    bool (*answered)() = nullptr;  // the start-up question has had its answer
    void (*toggleMute)() = nullptr;
};

void installHostKeys(HostKeys keys);

// Takes the key codes typed so far (extended keys as 0 and their scan code)
// and acts on the host's own; true when this code was one, which then never
// reaches the program. Call once per code, in order.
class HostKeyFilter {
  public:
    bool take(uint8_t code);

  private:
    bool afterExtendedPrefix_ = false;  // a scan code follows, never a host key
};

}  // namespace arblex
