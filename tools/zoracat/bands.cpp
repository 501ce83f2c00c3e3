// zoracat bands S: a sensor's band counts and per-band characteristics.
#include "bandChart.h"
#include "commands.h"
#include "regions.h"


#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace zoracat_tool {

namespace {

constexpr int32_t evaluationFlag = ZORACAT_BANDS_EVAL; // reads the characteristics file of the eval/ tree

struct BandsOptions {
    std::string sensor;
    bool evaluation = false;
    bool json = false;
    std::string svgFile;
};

// A sensor's band set as the data root's handle gives it.
struct Characteristics {
    const zoracat_bands *bands = nullptr;
    int32_t reflective = 0, visible = 0, emissive = 0;
    // The bands the lookup and the arrays see (none when the count is below 1).
    int32_t total() const {
        int32_t length = 0;
        array<int32_t>("iwave", length);
        return length;
    }

    // The array of that name and its element count.
    template <typename T> const T *array(const char *name, int32_t &length) const {
        const void *data = nullptr;
        zoracat_error error;
        if (zoracat_bands_array(bands, name, &data, &length, &error) != ZORACAT_OK)
            fail(exitNotFound, error.message);
        return static_cast<const T *>(data);
    }
    const int32_t *integers(const char *name) const {
        int32_t length;
        return array<int32_t>(name, length);
    }
    const float *floats(const char *name) const {
        int32_t length;
        return array<float>(name, length);
    }
};

Characteristics readCharacteristics(Tool &tool, int32_t sensorId, int32_t flags) {
    Characteristics store;
    zoracat_error error;
    zoracat_status status = zoracat_load_bands(tool.root(), sensorId, flags, &store.bands, &error);
    if (status == ZORACAT_ERROR_FILE)
        tool.failWithoutBands(error, sensorId, flags);
    if (status != ZORACAT_OK)
        tool.fail(error);
    tool.noteBandFile(sensorId, flags);
    store.reflective = zoracat_bands_count(store.bands, "Nbands");
    store.visible = zoracat_bands_count(store.bands, "NbandsVIS");
    store.emissive = zoracat_bands_count(store.bands, "NbandsIR");
    return store;
}

std::string formatted(const char *format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void printTable(const std::string &sensor, const Characteristics &store) {
    std::printf("%s: %d bands: %d reflective (%d visible), %d emissive\n", sensor.c_str(), store.total(),
                store.reflective, store.visible, store.emissive);
    if (store.total() <= 0) // a later "Nbands" line of the file can lower the count
        return;
    std::printf("\n");
    const int32_t *iwave = store.integers("iwave");
    const float *fwave = store.floats("fwave");
    const char *columns[] = {"Fobar", "Tau_r", "k_oz", "k_no2", "t_co2", "aw", "bbw"};
    const float *values[7];
    for (size_t c = 0; c < 7; ++c)
        values[c] = store.floats(columns[c]);
    Table table({"BAND", "LAMBDA", "FWAVE", "FOBAR", "TAU_R", "K_OZ", "K_NO2", "T_CO2", "AW", "BBW", "CLASS",
                 "REGIONS"},
                {Table::right, Table::right, Table::right, Table::right, Table::right, Table::right, Table::right,
                 Table::right, Table::right, Table::right, Table::left, Table::left});
    for (int32_t i = 0; i < store.total(); ++i) {
        std::vector<std::string> row{std::to_string(i + 1), std::to_string(iwave[i]), formatted("%.3f", fwave[i]),
                                     formatted("%.3f", values[0][i])};
        for (size_t c = 1; c < 7; ++c)
            row.push_back(formatted("%.3e", values[c][i]));
        row.push_back(i < store.reflective ? "reflective" : "emissive");
        row.push_back(regionsOf(iwave[i]));
        table.add(std::move(row));
    }
    table.print();
}

void printJson(const std::string &sensor, int32_t sensorId, bool evaluation, const Characteristics &store) {
    Json json(Json::ArrayLayout::singleLine);
    json.writer().StartObject();
    json.key("sensor"), json.text(sensor);
    json.key("sensorId"), json.number(sensorId);
    json.key("eval"), json.flag(evaluation);
    json.key("Nbands"), json.number(store.reflective);
    json.key("NbandsVIS"), json.number(store.visible);
    json.key("NbandsIR"), json.number(store.emissive);
    json.key("total"), json.number(store.total());
    json.key("arrays");
    json.writer().StartObject();
    // Every array the handle gives, by its query name, integer or float.
    for (size_t i = 0; const char *name = zoracat_bands_array_name(i); ++i) {
        json.key(name);
        json.writer().StartArray();
        int32_t length = 0;
        if (zoracat_bands_array_type(name) == ZORACAT_ELEMENT_INT32) {
            const int32_t *values = store.array<int32_t>(name, length);
            for (int32_t band = 0; band < length; ++band)
                json.number(values[band]);
        } else {
            const float *values = store.array<float>(name, length);
            for (int32_t band = 0; band < length; ++band)
                json.number(values[band]);
        }
        json.writer().EndArray();
    }
    json.writer().EndObject();
    json.writer().EndObject();
    json.print();
}

void writeChart(const std::string &file, const std::string &sensor, const Characteristics &store) {
    int32_t total = std::max(store.total(), 0);
    const float *fwave = total > 0 ? store.floats("fwave") : nullptr;
    const float *irradiance = total > 0 ? store.floats("Fobar") : nullptr;
    const std::string svg = sensorBandChart(sensor, store.reflective, store.emissive, total, fwave, irradiance, true);
    // The first failure's reason: opening, writing, or the write at close
    // (a full disk).
    std::FILE *out = std::fopen(file.c_str(), "wb");
    int failure = out == nullptr ? errno : 0;
    if (out != nullptr) {
        if (std::fwrite(svg.data(), 1, svg.size(), out) != svg.size() && failure == 0)
            failure = errno;
        if (std::fclose(out) != 0 && failure == 0)
            failure = errno;
    }
    if (failure != 0)
        fail(exitNotFound, "cannot write " + file + ": " + std::strerror(failure));
}

int showBands(Tool &tool, const BandsOptions &options) {
    int32_t sensorId = resolveSensor(options.sensor);
    std::string sensor = sensorId2SensorName(sensorId);
    Characteristics store = readCharacteristics(tool, sensorId, options.evaluation ? evaluationFlag : 0);
    // The chart first: a chart that cannot be written fails the command
    // before anything is printed.
    if (!options.svgFile.empty())
        writeChart(options.svgFile, sensor, store);
    if (options.json)
        printJson(sensor, sensorId, options.evaluation, store);
    else
        printTable(sensor, store);
    return exitOk;
}

} // namespace

void addBandCommands(CLI::App &app, Tool &tool) {
    auto options = std::make_shared<BandsOptions>();
    CLI::App *bands = describe(app.add_subcommand(
        "bands", "Show a sensor's band counts (reflective, visible, emissive) and its per-band characteristics"));
    bands->add_option("SENSOR", options->sensor, "Sensor name or ID")->required()->check(nonEmpty);
    bands->add_flag("--eval", options->evaluation, "Read the characteristics file of the eval/ tree");
    bands->add_flag("--json", options->json, "Print a JSON object with the counts and every per-band array");
    bands->add_option("--svg", options->svgFile, "Also draw the bands across the spectrum into this SVG file")
        ->check(nonEmpty);
    bands->callback([&tool, options] { tool.command = [&tool, options] { return showBands(tool, *options); }; });
}

} // namespace zoracat_tool
