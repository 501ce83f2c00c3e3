// The run-time version, so a host can check that header and library match.
#include "zoracat.h"

const char *zoracatVersion(void) { return ZORACAT_VERSION_STRING; }
