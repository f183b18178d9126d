/*
 * Keeps a call count per service in the DOS record and checks it against the armed refusals.
 */
#include "dos/faults.h"

#include <cstddef>

#include "dos/dos_state.h"

namespace arblex {
namespace {

auto& plans = machine::dos.faults;

FaultPlan& planFor(Service service) {
    return plans[static_cast<std::size_t>(service)];
}

}  // namespace

void refuseCall(Service service, uint32_t nth) {
    FaultPlan& plan = planFor(service);
    // Stored as an absolute count: after 3 calls, nth 1 stores 4, which the next call reaches.
    plan.refused.insert(plan.calls + nth);
}

void refuseAllCalls(Service service) {
    planFor(service).always = true;
}

void clearFaults() {
    plans = {};
}

bool faultStrikes(Service service) {
    FaultPlan& plan = planFor(service);
    ++plan.calls;
    return plan.always || plan.refused.count(plan.calls) != 0;
}

}  // namespace arblex
