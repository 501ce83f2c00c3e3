// zoracat sensors, zoracat sensor S: the compiled-in sensor registry.
#include "commands.h"

#include "zoracat.h"

#include <cstdio>
#include <memory>

namespace zoracat_tool {

namespace {

// instrument is looked up straight from the sensor ID, while instrumentById is reached by way of
// instrumentId; the JSON and the single-sensor text show both, the table only the first.
struct SensorRow {
    int32_t id;
    std::string sensor, instrument, platform, sensorDir, subsensorDir, instrumentById;
    int32_t instrumentId, subsensorId;
};

// A std::string cannot be made from a null pointer, so a lookup that returns NULL for an ID
// becomes "" here.
std::string orEmpty(const char *text) { return text ? text : ""; }

// The braces fill SensorRow by position, so their order must follow the declaration. Six strings
// stand in a row there, and swapping two would still compile and show them under the wrong names.
SensorRow sensorRow(int32_t id) {
    int32_t subsensor = sensorId2SubsensorId(id);
    int32_t instrument = sensorId2InstrumentId(id);
    return SensorRow{id,
                     orEmpty(sensorId2SensorName(id)),
                     orEmpty(sensorId2InstrumentName(id)),
                     orEmpty(sensorId2PlatformName(id)),
                     orEmpty(sensorId2SensorDir(id)),
                     orEmpty(subsensorId2SubsensorDir(subsensor)),
                     orEmpty(instrumentId2InstrumentName(instrument)),
                     instrument,
                     subsensor};
}

void writeJson(Json &json, const SensorRow &row) {
    json.writer().StartObject();
    json.key("sensorId"), json.number(row.id);
    json.key("sensor"), json.text(row.sensor);
    json.key("instrument"), json.text(row.instrument);
    json.key("platform"), json.text(row.platform);
    json.key("sensorDir"), json.text(row.sensorDir);
    json.key("instrumentId"), json.number(row.instrumentId);
    json.key("instrumentIdName"), json.text(row.instrumentById);
    json.key("subsensorId"), json.number(row.subsensorId);
    json.key("subsensorDir");
    // The key is written either way, so that each object has the same keys; a negative subsensor
    // ID gives null rather than an empty text.
    if (row.subsensorId < 0)
        json.writer().Null();
    else
        json.text(row.subsensorDir);
    json.writer().EndObject();
}

int listSensors(bool asJson) {
    std::vector<SensorRow> rows;
    // Registry IDs run from 0 to ZORACAT_SENSOR_COUNT - 1, so the rows come out in ID order.
    for (int32_t id = 0; id < ZORACAT_SENSOR_COUNT; ++id)
        rows.push_back(sensorRow(id));
    if (asJson) {
        Json json;
        json.writer().StartArray();
        for (const auto &row : rows)
            writeJson(json, row);
        json.writer().EndArray();
        json.print();
        return exitOk;
    }
    Table table({"ID", "SENSOR", "INSTRUMENT", "PLATFORM", "DIRECTORY", "INSTRUMENT_ID", "SUBSENSOR_ID"},
                {Table::right, Table::left, Table::left, Table::left, Table::left, Table::right, Table::right});
    for (const auto &row : rows) {
        // With a subsensor the column reads "sensorDir/subsensorDir"; a negative subsensor ID
        // leaves sensorDir alone, without a slash.
        std::string directory = row.sensorDir + (row.subsensorId < 0 ? "" : "/" + row.subsensorDir);
        table.add({std::to_string(row.id), row.sensor, row.instrument, row.platform, directory,
                   std::to_string(row.instrumentId), std::to_string(row.subsensorId)});
    }
    table.print();
    return exitOk;
}

int showSensor(const std::string &text, bool asJson) {
    // resolveSensor throws for an unknown sensor, so nothing has been printed by then and the row
    // is built from a valid ID.
    SensorRow row = sensorRow(resolveSensor(text));
    if (asJson) {
        Json json;
        writeJson(json, row);
        json.print();
        return exitOk;
    }
    std::printf("sensorId      %d\n", row.id);
    std::printf("sensor        %s\n", row.sensor.c_str());
    std::printf("instrument    %s\n", row.instrument.c_str());
    std::printf("platform      %s\n", row.platform.c_str());
    std::printf("sensorDir     %s\n", row.sensorDir.c_str());
    std::printf("instrumentId  %d (%s)\n", row.instrumentId, row.instrumentById.c_str());
    if (row.subsensorId < 0) {
        std::printf("subsensorId   -1 (none)\n");
    } else {
        std::printf("subsensorId   %d\n", row.subsensorId);
        std::printf("subsensorDir  %s\n", row.subsensorDir.c_str());
    }
    return exitOk;
}

} // namespace

void addSensorCommands(CLI::App &app, Tool &tool) {
    // The parser writes the flag through a reference after this function has returned. The
    // callback's shared pointer keeps the value alive until then, which a local bool would not.
    auto listJson = std::make_shared<bool>(false);
    CLI::App *list = describe(app.add_subcommand(
        "sensors", "List the sensor registry: ID, sensor, instrument, platform, data directory, instrument and "
                   "subsensor IDs"));
    list->add_flag("--json", *listJson, "Print a JSON array, one object per sensor");
    // The callback only stores the command in tool, to be run later, and the stored lambda reads
    // the flag when it runs. tool is held by reference and so must outlive the callback.
    list->callback([&tool, listJson] { tool.command = [listJson] { return listSensors(*listJson); }; });

    auto name = std::make_shared<std::string>();
    auto showJson = std::make_shared<bool>(false);
    CLI::App *show = describe(app.add_subcommand("sensor", "Show one sensor of the registry"));
    show->add_option("SENSOR", *name, "Sensor name (any letter case) or sensor ID")->required()->check(nonEmpty);
    show->add_flag("--json", *showJson, "Print a JSON object");
    show->callback(
        [&tool, name, showJson] { tool.command = [name, showJson] { return showSensor(*name, *showJson); }; });
}

} // namespace zoracat_tool
