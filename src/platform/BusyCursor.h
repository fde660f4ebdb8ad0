#pragma once

// The hourglass while long work runs: set on construction, taken back on destruction (also when
// the work ends with an exception). Nests.

namespace plat {

class BusyCursor {
  public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;

    // Whether an hourglass is up; safe to ask from any thread (a watchdog asks it while the
    // window is busy).
    static bool shown();
};

} // namespace plat
