// Where a sensor's characteristics file lives (see sensorFileLocation.h).
#include "rules/sensorFileLocation.h"

#include <cerrno>

namespace sensorfile {

namespace {

// The comparison is strict so that one byte of a buffer of pathBufferSize stays free for the
// terminating zero.
bool fits(const std::string &path) { return path.size() < zoracat::pathBufferSize; }

} // namespace

SensorFileLocation locateSensorFile(const char *dataRoot, int32_t sensorId, int32_t flags) {
    SensorFileLocation location;
    const char *sensorDir = sensorId2SensorDir(sensorId);
    // A null data root ends like an unknown sensor ID, with both paths empty; this test must come
    // before the concatenation below, which cannot take a null pointer.
    if (dataRoot == nullptr || sensorDir == nullptr)
        return location;
    location.hasSensorDir = true;
    std::string base = std::string(dataRoot) + ((flags & evaluationFlag) != 0 ? "/eval/" : "/") + sensorDir + "/";
    // A sensor without a subsensor has ID -1, which maps to a null directory and leaves
    // subsensorPath empty. Sensor 7 has subsensor 3, so "/data" gives "/data/modis/aqua/" plus
    // fileName.
    if (const char *subsensorDir = subsensorId2SubsensorDir(sensorId2SubsensorId(sensorId))) {
        location.subsensorPath = base + subsensorDir + "/" + fileName;
        location.subsensorPathFits = fits(location.subsensorPath);
    }
    location.sensorPath = base + fileName;
    location.sensorPathFits = fits(location.sensorPath);
    return location;
}

namespace {

// Opens path, or says why it cannot be read.
OpenedSensorFile openOne(const std::string &path, bool pathFits) {
    OpenedSensorFile opened;
    opened.path = path;
    // The status is cannotOpen, not absent, so that an overlong subsensor path ends the search in
    // openSensorFile instead of falling through to the sensor path.
    if (!pathFits) {
        opened.status = zoracat::DataFile::Status::cannotOpen;
        opened.reason = zoracat::errorText(ENAMETOOLONG);
        return opened;
    }
    zoracat::DataFile file = zoracat::DataFile::open(path);
    opened.status = file.status();
    opened.reason = file.reason();
    opened.identity = file.identity();
    if (file.isOpen()) {
        opened.file = file.releaseStream();
        // Taking the stream can still fail, so status and reason are read again: the copies above
        // date from before the attempt.
        if (opened.file == nullptr) {
            opened.status = file.status();
            opened.reason = file.reason();
        }
    }
    return opened;
}

} // namespace

OpenedSensorFile openSensorFile(const SensorFileLocation &location) {
    if (!location.hasSensorDir) {
        OpenedSensorFile none;
        none.path = location.sensorPath;
        none.reason = zoracat::errorText(ENOENT);
        return none;
    }
    if (!location.subsensorPath.empty()) {
        OpenedSensorFile subsensor = openOne(location.subsensorPath, location.subsensorPathFits);
        if (subsensor.status != zoracat::DataFile::Status::absent)
            return subsensor;
    }
    return openOne(location.sensorPath, location.sensorPathFits);
}

} // namespace sensorfile
