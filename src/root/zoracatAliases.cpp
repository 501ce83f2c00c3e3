// The handle interface's aliases: the alias files a sensor sees, each
// read once per root.
#include "root/rootShared.h"

#include <optional>

// The handle interface's shared helpers (root/rootShared.h).
using namespace zoracat;

namespace {

// ---- aliases ----------------------------------------------------------------

size_t aliasSlotOf(int32_t sensorId) {
    if (sensorId == -1)
        return zoracat::registrySensorCount + 1; // a fresh process's alias map is that of sensor -1: empty
    if (zoracat::isRegistrySensor(sensorId))
        return static_cast<size_t>(sensorId);
    return zoracat::registrySensorCount; // outside the registry: the shared file only
}

// The alias file at path as the root read it, once.
const std::optional<zoracat::AliasFileContents> &aliasFileOf(zoracat_root &root, const std::string &path) {
    zoracat_root::AliasFile &file = fileEntry(root, root.aliasFiles, path);
    std::call_once(file.once, [&] { file.contents = zoracat::readReadableAliasFile(path); });
    return file.contents;
}

void readAliases(zoracat_root &root, int32_t sensorId, zoracat::SensorAliases &aliases) {
    aliases = zoracat::SensorAliases(); // after an attempt that ran out of memory
    for (const std::string &file : zoracat::aliasFilesOfSensor(sensorId)) {
        // As the process-wide loader: a path that would not fit its buffer,
        // and a file that is missing or fails the read test, are skipped.
        std::string path = root.dataRoot + "/" + file;
        if (path.size() >= zoracat::pathBufferSize)
            continue;
        const std::optional<zoracat::AliasFileContents> &contents = aliasFileOf(root, path);
        if (!contents) {
            if (std::optional<std::string> failure = zoracat::aliasFileReadTestFailure(path))
                aliases.files.push_back({path, {}, std::move(failure)});
            continue;
        }
        zoracat::AliasMap entries;
        zoracat::applyAliasEntries(contents->entries, entries);
        for (auto &entry : entries)
            aliases.byName[entry.first] = {std::move(entry.second), path};
        aliases.files.push_back({path, contents->problems, std::nullopt});
    }
}

} // namespace

namespace zoracat {

const SensorAliases &aliasesOf(zoracat_root &root, int32_t sensorId) {
    zoracat_root::AliasSlot &slot = root.aliasSlots[aliasSlotOf(sensorId)];
    std::call_once(slot.once, [&] {
        if (sensorId != -1)
            readAliases(root, sensorId, slot.aliases);
    });
    return slot.aliases;
}

std::size_t aliasSlotIndex(int32_t sensorId) { return aliasSlotOf(sensorId); }

} // namespace zoracat
