#include "host/web/web_waiter.h"

#include <emscripten.h>

#include <chrono>

#include "dos/keyboard.h"
#include "host/web/web_audio.h"

namespace arblex {
namespace {

// Suspends the foreground for at most ms; the page's key handler calls
// Module.arblexWakeForeground to end the suspension early. The screen changes
// only while the foreground runs, so the page looks at it on each suspension
// (Module.arblexSuspending) rather than polling. The program ends
// inside some resumption: exit unwinds it with an ExitStatus, which is the
// normal way out here, not an error to report.
EM_JS(void, arblex_suspend, (double ms), {
    Asyncify.handleSleep(function(wakeUp) {
        if (Module.arblexSuspending) Module.arblexSuspending();
        var done = false;
        var timer = 0;
        var finish = function() {
            if (done) return;
            done = true;
            clearTimeout(timer);
            Module.arblexWakeForeground = null;
            try {
                wakeUp();
            } catch (thrown) {
                if (!(thrown instanceof ExitStatus)) throw thrown;
            }
        };
        timer = setTimeout(finish, ms);
        Module.arblexWakeForeground = finish;
    });
});

}  // namespace

void WebWaiter::record(HostClock::time_point deadline, bool wokenByKey) {
    const auto now = HostClock::now();
    if (now < deadline) {
        if (!wokenByKey) ++stats.earlyWakes;
        return;
    }
    const double late = std::chrono::duration<double, std::milli>(now - deadline).count();
    ++stats.deadlinesMet;
    stats.lateMsTotal += late;
    if (late > stats.lateMsWorst) stats.lateMsWorst = late;
}

void WebWaiter::waitUntil(HostClock::time_point deadline, bool wakeOnInput) {
    for (;;) {
        if (wakeOnInput && keyWaiting()) return;
        const auto now = HostClock::now();
        if (now >= deadline) return;
        // Whole milliseconds, rounded up: a timer given less is bound to fire early.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        arblex_suspend(static_cast<double>(left.count()));
        runSilentSampleClock();
        record(deadline, wakeOnInput && keyWaiting());
    }
}

WebWaiter& webWaiter() {
    static WebWaiter waiter;
    return waiter;
}

}  // namespace arblex
