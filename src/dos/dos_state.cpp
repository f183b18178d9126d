#include "dos/dos_state.h"

#include <unistd.h>

#include <cstdlib>
#include <new>

#include "pc/pc_state.h"

namespace arblex {
namespace {

// From calloc: a pool this large comes as fresh zero pages that cost nothing
// until a block is first written, instead of being cleared byte by byte.
uint8_t* zeroBytes(const PoolLayout& layout) {
    void* bytes = std::calloc((layout.endSegment - layout.firstSegment) * 16u, 1);
    if (bytes == nullptr) throw std::bad_alloc();
    return static_cast<uint8_t*>(bytes);
}

}  // namespace

void FreeBytes::operator()(uint8_t* bytes) const {
    std::free(bytes);
}

// The program's own block starts out owning the whole pool.
MemoryPool::MemoryPool(PoolLayout poolLayout)
    : layout(poolLayout),
      bytes(zeroBytes(poolLayout)),
      blocks{{poolLayout.firstSegment, poolLayout.endSegment - poolLayout.firstSegment}} {}

DosState::DosState(PoolLayout layout) : pool(layout) {}

DosState::~DosState() {
    for (const auto& [handle, descriptor] : openFiles) ::close(descriptor);
}

DosState machine::dos;

void resetMachine(PoolLayout layout) noexcept {
    resetPc();
    // The old record goes first, so the old pool is given back before the new one is made.
    std::destroy_at(&machine::dos);
    std::construct_at(&machine::dos, layout);
}

}  // namespace arblex
