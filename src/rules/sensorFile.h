// The sensor characteristics file "zelta_sensor_info.dat", for a caller
// that uses several of its rules; each part stands in a file of its own.
// Everything there is stateless: no globals, no output, no exits.  The band
// store of one sensor, its messages and its queries live in
// process/rdsensorinfo.cpp.
//   sensorFileLocation.h  where the file lives, and its opening
//   sensorFileLines.h     how lines split into keys and values, and values read
//   sensorFileKeys.h      which key fills which per-band array
//   bandSetLoad.h         the load of one open file into a fresh band set
//   bandQueries.h         arrays by name, classification, the band question, the band table
#pragma once

#include "rules/bandQueries.h"
#include "rules/bandSetLoad.h"
#include "rules/sensorFileKeys.h"
#include "rules/sensorFileLines.h"
#include "rules/sensorFileLocation.h"
