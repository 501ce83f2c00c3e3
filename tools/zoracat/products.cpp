// zoracat products, zoracat product NAME: the catalogue walk and the lookup
// by full product name.
#include "commands.h"
#include "regions.h"

#include "catalogRules.h"
#include "productRecord.h"

#include "zoracat.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>

namespace zoracat_tool {

namespace {

// A product record owned by the tool.
class Record {
public:
    Record() : info_(allocateProductInfo()) {}
    Record(const Record &other) : info_(allocateProductInfo()) { copyProductInfo(info_, other.info_); }
    Record(Record &&other) noexcept : info_(other.info_) { other.info_ = nullptr; }
    Record &operator=(const Record &) = delete;
    ~Record() { freeProductInfo(info_); }
    productInfo_str *get() const { return info_; }
    const productInfo_str *operator->() const { return info_; }

private:
    productInfo_str *info_;
};

std::string text(const char *value) { return value ? value : ""; }

bool isWaveNumbered(const productInfo_str &info) {
    return catalog::numberingOf(info.paramDesignator) == catalog::Numbering::wavelength;
}

// The full name of a pair; a numbered pair that was read without a number
// shows its designator in its place ("Rrs_<wave>").
std::string displayName(const productInfo_str &info, bool withNumber) {
    return withNumber ? catalog::fullProductName(info) : catalog::templateProductName(info);
}

std::string numbering(const productInfo_str &info) {
    if (!isWaveNumbered(info))
        return text(info.paramDesignator);
    std::string span = regionSpan(info.paramWaveMin, info.paramWaveMax);
    return "wave " + (span.empty() ? "" : span + " ") + std::to_string(info.paramWaveMin) + "-" +
           std::to_string(info.paramWaveMax);
}

// The description of a pair, a numbered pair read without a number with its
// designator in place of the number.
std::string displayDescription(const productInfo_str &info, bool withNumber) {
    return withNumber ? text(info.description) : catalog::descriptionTemplate(info);
}

// One line of the listing: the name under which it is asked for and the
// record the library gives for it.
struct Listed {
    std::string name;
    Record record;
    bool withNumber;
};

std::vector<Record> walkCatalogue() {
    LibraryCall guard;
    std::vector<Record> pairs;
    Record current;
    getFirstProductInfo(current.get());
    pairs.push_back(current);
    while (getNextProductInfo(current.get()))
        pairs.push_back(current);
    return pairs;
}

// The full names under which a run for the sensor can ask for a
// wavelength-numbered pair: one per band inside the pair's region.
std::vector<std::string> expandedNames(const productInfo_str &pair, const SensorBands &bands) {
    std::vector<std::string> names;
    for (int32_t wavelength : bands.wavelengths) {
        if (wavelength < pair.paramWaveMin || wavelength > pair.paramWaveMax)
            continue;
        std::string name = text(pair.prefix) + std::to_string(wavelength) + text(pair.suffix);
        if (std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return names;
}

SensorBands requireBands(int32_t sensorId, const std::string &dataRoot) {
    SensorBands bands = sensorBands(sensorId);
    if (!bands.readable)
        fail(exitNotFound, std::string("cannot read the band characteristics of ") + sensorId2SensorName(sensorId) +
                               " under " + dataRoot);
    return bands;
}

// One record as a JSON object: "fullName", then every field of the record
// under its own name; a pair read without a number has its description
// template ("Reflectance at <wave> nm") as its description.
void writeRecordJson(Json &json, const std::string &fullName, const productInfo_str &info, bool withNumber) {
    using productrecord::Field;
    json.writer().StartObject();
    json.key("fullName"), json.text(fullName);
    for (const Field &field : productrecord::fields) {
        json.key(field.name);
        if (field.text == &productInfo_str::description) {
            json.text(displayDescription(info, withNumber));
            continue;
        }
        switch (field.type) {
        case Field::Type::text: json.text(info.*field.text); break;
        case Field::Type::integer: json.number(info.*field.integer); break;
        case Field::Type::real: json.number(info.*field.real); break;
        }
    }
    json.writer().EndObject();
}

struct ProductsOptions {
    std::string sensor;
    bool json = false;
};

int listProducts(Tool &tool, const ProductsOptions &options) {
    int32_t sensorId = options.sensor.empty() ? -1 : resolveSensor(options.sensor);
    const std::string &dataRoot = tool.useDataRoot();
    std::vector<Record> pairs = walkCatalogue();

    std::vector<Listed> listed;
    if (sensorId < 0) {
        for (auto &pair : pairs)
            listed.push_back({displayName(*pair.get(), false), std::move(pair), false});
    } else {
        SensorBands bands = requireBands(sensorId, dataRoot);
        std::set<std::string> seen; // a name the lookup gives to an earlier pair stays with it
        LibraryCall guard;
        for (auto &pair : pairs) {
            if (!isWaveNumbered(*pair.get())) {
                listed.push_back({displayName(*pair.get(), false), std::move(pair), false});
                continue;
            }
            for (const std::string &name : expandedNames(*pair.get(), bands)) {
                Record found;
                if (!seen.insert(name).second || !findProductInfo(name.c_str(), sensorId, found.get()))
                    continue;
                listed.push_back({name, std::move(found), true});
            }
        }
    }

    if (options.json) {
        Json json;
        json.writer().StartArray();
        for (const auto &entry : listed)
            writeRecordJson(json, entry.name, *entry.record.get(), entry.withNumber);
        json.writer().EndArray();
        json.print();
        return exitOk;
    }
    Table table({"NAME", "NUMBERING", "UNITS", "TYPE", "DESCRIPTION"});
    for (const auto &entry : listed) {
        const productInfo_str &info = *entry.record.get();
        table.add({entry.name, numbering(info), text(info.units), text(info.dataType),
                   displayDescription(info, entry.withNumber)});
    }
    table.print();
    return exitOk;
}

struct ProductOptions {
    std::string name;
    std::string sensor;
    bool json = false;
};

// The names that a near miss is compared with: every full name of the
// catalogue, the sensor's band names included where its bands can be read.
std::vector<std::string> knownNames(int32_t sensorId) {
    std::vector<Record> pairs = walkCatalogue();
    SensorBands bands;
    {
        // A sensor without a characteristics file gets suggestions without
        // band names, not a second error message.
        QuietStandardError quiet;
        bands = sensorBands(sensorId);
    }
    std::vector<std::string> names;
    for (const auto &pair : pairs) {
        if (isWaveNumbered(*pair.get())) {
            for (auto &name : expandedNames(*pair.get(), bands))
                names.push_back(std::move(name));
        } else if (catalog::isUnnumbered(*pair.get())) {
            names.push_back(displayName(*pair.get(), false));
        }
    }
    return names;
}

int showProduct(Tool &tool, const ProductOptions &options) {
    int32_t sensorId = resolveSensor(options.sensor);
    tool.useDataRoot();
    Record record;
    int found;
    {
        LibraryCall guard;
        found = findProductInfo(options.name.c_str(), sensorId, record.get());
    }
    if (!found)
        fail(exitNotFound, "no product \"" + options.name + "\" for " + sensorId2SensorName(sensorId) +
                               closestSuffix(closestNames(options.name, knownNames(sensorId))));
    std::string fullName = getProductNameFull(record.get());
    if (options.json) {
        Json json;
        writeRecordJson(json, fullName, *record.get(), true);
        json.print();
    } else {
        printProductInfo(fullName.c_str(), record.get());
    }
    return exitOk;
}

} // namespace

void addProductCommands(CLI::App &app, Tool &tool) {
    auto listOptions = std::make_shared<ProductsOptions>();
    CLI::App *list = describe(app.add_subcommand(
        "products", "List every product/algorithm pair of the catalogue in file order: full name, numbering and "
                    "region, units, data type, description"));
    list->add_option("--sensor", listOptions->sensor,
                     "Expand each wavelength-numbered pair into the full names of this sensor's bands inside its "
                     "region (name or ID)")
        ->check(nonEmpty);
    list->add_flag("--json", listOptions->json,
                   "Print a JSON array, one object per record with every field; a numbered pair that is not "
                   "expanded shows <wave>, <band> or <int> in its fullName");
    list->callback([&tool, listOptions] {
        tool.command = [&tool, listOptions] { return listProducts(tool, *listOptions); };
    });

    auto showOptions = std::make_shared<ProductOptions>();
    CLI::App *show = describe(app.add_subcommand(
        "product", "Look a full product name up for a sensor (aliases and numbered names included) and print the "
                   "whole record"));
    show->add_option("NAME", showOptions->name, "Full product name, for example chlor_a or Rrs_443")->required();
    show->add_option("--sensor", showOptions->sensor, "Sensor name or ID")->required()->check(nonEmpty);
    show->add_flag("--json", showOptions->json, "Print a JSON object with every field");
    show->callback([&tool, showOptions] {
        tool.command = [&tool, showOptions] { return showProduct(tool, *showOptions); };
    });
}

} // namespace zoracat_tool
