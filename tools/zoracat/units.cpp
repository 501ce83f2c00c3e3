// The UDUNITS-2 units test (see units.h).
#include "units.h"

#include <udunits2.h>

#include <mutex>

namespace zoracat_tool {

namespace {

// One call into UDUNITS-2 at a time, from whichever thread or test.
std::mutex udunitsTurn;

} // namespace

Udunits::~Udunits() {
    std::lock_guard<std::mutex> turn(udunitsTurn);
    if (system_ != nullptr)
        ut_free_system(system_);
}

int Udunits::parses(const char *units, void *context) {
    auto &self = *static_cast<Udunits *>(context);
    std::lock_guard<std::mutex> turn(udunitsTurn);
    if (!self.loaded_) {
        self.loaded_ = true;
        ut_set_error_message_handler(ut_ignore);
        self.system_ = ut_read_xml(nullptr);
    }
    if (self.system_ == nullptr)
        return -1; // no unit database
    ut_unit *unit = ut_parse(self.system_, units, UT_UTF8);
    ut_free(unit);
    return unit != nullptr ? 1 : 0;
}

} // namespace zoracat_tool
