#include "dos/faults.h"

#include <array>
#include <cstddef>
#include <set>

namespace arblex {
namespace {

struct FaultPlan {
    uint32_t calls = 0;
    bool always = false;
    std::set<uint32_t> refused;
};

std::array<FaultPlan, static_cast<std::size_t>(Service::count)> plans;

FaultPlan& planFor(Service service) {
    return plans[static_cast<std::size_t>(service)];
}

}  // namespace

void refuseCall(Service service, uint32_t nth) {
    FaultPlan& plan = planFor(service);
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
