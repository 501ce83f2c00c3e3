// The units test the tool gives the library's check: units as UDUNITS-2
// reads them, from its own unit database.  UDUNITS-2 keeps process-wide
// state and is not thread-safe, which is why the library holds none of it.
#pragma once

#include "zoracat.h"

struct ut_system;

namespace zoracat_tool {

// Reads the unit database on first need.  One test may serve checks that
// run at once on several threads (zoracat diff checks its two roots at
// once): its calls, and those of every other Udunits, take turns, since
// UDUNITS-2's parser keeps process-wide state.
class Udunits {
public:
    Udunits() = default;
    Udunits(const Udunits &) = delete;
    Udunits &operator=(const Udunits &) = delete;
    ~Udunits();

    // The test for zoracat_check_root, valid while this object lives.
    const zoracat_units_test *test() const { return &test_; }

private:
    static int parses(const char *units, void *context);

    bool loaded_ = false;
    ut_system *system_ = nullptr;
    zoracat_units_test test_{parses, this, "UDUNITS-2"};
};

} // namespace zoracat_tool
