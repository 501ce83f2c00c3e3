// Where a sensor's characteristics file lives under a data root, and its
// opening through the data-file reader.
#pragma once

#include "rules/dataFile.h"
#include "rules/pathLimit.h"
#include "zoracat.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace sensorfile {

constexpr const char *fileName = "zelta_sensor_info.dat";

// Flags bit that looks for the file under the data root's "eval/" tree.
constexpr int32_t evaluationFlag = 0x20;

// Where a sensor's file may be, for a data root, a sensor ID and the flags
// of the call.  The base is the data root, then "/eval/" when the flags
// carry evaluationFlag, else "/", then the sensor directory and "/"; the
// data root is used unchanged.  The subsensor path (base + subsensor
// directory + "/" + fileName) is tried first, the sensor path (base +
// fileName) second.
struct SensorFileLocation {
    bool hasSensorDir = false;     // false: the sensor ID has no directory name
    std::string subsensorPath;     // empty: the sensor has no subsensor directory
    bool subsensorPathFits = true; // false: longer than pathBufferSize allows, so never opened
    std::string sensorPath;        // the path that a failure to open an absent file names
    bool sensorPathFits = true;    // false: longer than pathBufferSize allows, so never opened
};

SensorFileLocation locateSensorFile(const char *dataRoot, int32_t sensorId, int32_t flags);

// The file that was opened, or why none was.  The caller closes the file.
struct OpenedSensorFile {
    FILE *file = nullptr;   // null when no file could be opened
    std::string path;       // the file opened; on failure the file the open message names
    zoracat::DataFile::Status status = zoracat::DataFile::Status::absent; // ok when file is set
    std::string reason;     // on failure: why path cannot be read ("No such file or directory", ...)
    zoracat::FileIdentity identity; // of the file opened
};

// Opens the file through the data-file reader (a regular file within its
// limit; a FIFO, directory, socket or device is never read).  The subsensor
// path first; the sensor path only when the subsensor file is absent
// (ENOENT): a subsensor file that is there but cannot be read (no
// permission, a symbolic link loop, not a regular file, too large) is the
// failure, named by its own path.  A path that does not fit the path
// buffers is never opened (a cut path could name another file): it fails
// with "File name too long".  When neither file exists, the failure names
// the sensor path.
OpenedSensorFile openSensorFile(const SensorFileLocation &location);

} // namespace sensorfile
