// The clocks, the same on every system: the standard library's steady clock is
// monotonic everywhere (QueryPerformanceCounter underneath on Windows).
#include "platform/plateforme.h"

#include <chrono>
#include <ctime>

std::int64_t secondes_horloge() { return static_cast<std::int64_t>(std::time(nullptr)); }

std::int64_t millisecondes_horloge() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
