// The one limit on the length of a data file's path: the buffers that hold
// a path (the catalogue's, an expanded alias file's, a characteristics
// file's) have this many bytes, terminating zero included.  A longer path is
// never cut (a cut path could name another file): what would need it is
// refused or skipped, as each reader says.
#pragma once

#include "tamrix.h"
#include "zoracat.h"

#include <cstddef>

namespace zoracat {

// parse_file_name writes alias paths into buffers of TAMRIX_PATH_MAX bytes.
inline constexpr std::size_t pathBufferSize = TAMRIX_PATH_MAX;

static_assert(ZORACAT_ERROR_PATH_SIZE == pathBufferSize, "an error's path holds every path a reader opens");

} // namespace zoracat
