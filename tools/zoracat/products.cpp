// zoracat products, zoracat product NAME: the catalogue walk and the lookup
// by full product name, through the data root's handle.
#include "commands.h"
#include "regions.h"

#include "rules/catalogueRules.h"
#include "rules/productRecord.h"
#include "root/zoracatRoot.h"

#include <cstdio>
#include <memory>

namespace zoracat_tool {

namespace {

std::string text(const char *value) { return value ? value : ""; }

// The description a listing shows: a template's with its placeholder.
std::string shownDescription(const productInfo_str &info, bool withNumber) {
    return withNumber ? text(info.description) : catalog::descriptionTemplate(info);
}

std::string numbering(const productInfo_str &info) {
    if (catalog::numberingOf(info.paramDesignator) != catalog::Numbering::wavelength)
        return text(info.paramDesignator);
    std::string span = regionSpan(info.paramWaveMin, info.paramWaveMax);
    return "wave " + (span.empty() ? "" : span + " ") + std::to_string(info.paramWaveMin) + "-" +
           std::to_string(info.paramWaveMax);
}

// One record as a JSON object: "fullName", then every field of the record
// under its own name; a template has its description template
// ("Reflectance at <wave> nm") as its description.
void writeRecordJson(Json &json, const std::string &fullName, const productInfo_str &info, bool withNumber,
                     const zoracat::LookupDetails *details = nullptr) {
    using productrecord::Field;
    json.writer().StartObject();
    json.key("fullName"), json.text(fullName);
    for (const Field &field : productrecord::fields) {
        json.key(field.name);
        if (field.text == &productInfo_str::description) {
            json.text(shownDescription(info, withNumber));
            continue;
        }
        switch (field.type) {
        case Field::Type::text: json.text(info.*field.text); break;
        case Field::Type::integer: json.number(info.*field.integer); break;
        case Field::Type::real: json.number(info.*field.real); break;
        }
    }
    if (details != nullptr) {
        json.key("alias");
        if (!details->viaAlias) {
            json.writer().Null();
        } else {
            json.writer().StartObject();
            json.key("alias"), json.text(details->aliasName);
            json.key("fullName"), json.text(details->alias.alias.name);
            json.key("file"), json.text(details->alias.file);
            json.writer().EndObject();
        }
    }
    json.writer().EndObject();
}

struct ProductsOptions {
    std::string sensor;
    bool json = false;
};

// One listed record as the listing shows it: a table row, or a JSON
// object written out at once, so that no row is kept.
struct ListingOutput {
    Table *table = nullptr;
    bool measuring = false; // the table's first pass: widths only
    Json *json = nullptr;
    bool streamJson = false; // written out object by object

    void show(const std::string &name, const productInfo_str &info, bool withNumber) {
        if (json != nullptr) {
            writeRecordJson(*json, name, info, withNumber);
            if (streamJson)
                json->flush();
            return;
        }
        std::vector<std::string> row = {name, numbering(info), text(info.units), text(info.dataType),
                                         shownDescription(info, withNumber)};
        if (measuring)
            table->measure(std::move(row));
        else
            table->printRow(std::move(row));
    }
};

// Every pair of the walk, in file order, read without a number and shown
// as a template.  A walk that ends on a faulty entry fails with it before
// anything is shown.
void showWalk(Tool &tool, ListingOutput &output) {
    zoracat_root *root = tool.root();
    zoracat_error error;
    size_t count = 0;
    if (zoracat_pair_count(root, &count, &error) != ZORACAT_OK)
        tool.fail(error);
    Record pair;
    for (size_t i = 0; i < count; ++i) {
        if (zoracat_get_pair(root, i, pair.get(), &error) != ZORACAT_OK)
            tool.fail(error);
        output.show(catalog::templateProductName(*pair.get()), *pair.get(), false);
    }
}

// The names a run for the sensor can ask for, each with its record, as the
// library streams them.
void showSensorNames(Tool &tool, int32_t sensorId, ListingOutput &output) {
    auto visit = [](const char *name, const productInfo_str *record, int isTemplate, void *context) {
        static_cast<ListingOutput *>(context)->show(name, *record, isTemplate == 0);
        return 0;
    };
    zoracat_error error;
    // A table's first pass measures the columns, which the number never
    // changes: the pairs' records without numbers do.
    zoracat_status status =
        zoracat_visit_products(tool.root(), sensorId, output.measuring ? 0 : 1, visit, &output, &error);
    if (status == ZORACAT_ERROR_FILE)
        tool.failWithoutBands(error, sensorId, 0);
    if (status != ZORACAT_OK)
        tool.fail(error);
}

int listProducts(Tool &tool, const ProductsOptions &options) {
    int32_t sensorId = options.sensor.empty() ? -1 : resolveSensor(options.sensor);
    auto showAll = [&](ListingOutput &output) {
        if (sensorId < 0)
            showWalk(tool, output);
        else
            showSensorNames(tool, sensorId, output);
    };
    ListingOutput output;
    if (options.json) {
        // A failure prints no JSON: the walk's records are all read before
        // the array is written; a sensor's names fail, if at all, before the
        // first is visited, so they are streamed.
        Json json;
        output.json = &json;
        output.streamJson = sensorId >= 0;
        json.writer().StartArray();
        showAll(output);
        json.writer().EndArray();
        json.print();
        return exitOk;
    }
    Table table({"NAME", "NUMBERING", "UNITS", "TYPE", "DESCRIPTION"});
    output.table = &table;
    output.measuring = true;
    showAll(output);
    output.measuring = false;
    table.printHeader();
    showAll(output);
    return exitOk;
}

struct ProductOptions {
    std::string name;
    std::string sensor;
    bool json = false;
};

// The closest names to a near miss, as the library suggests them.
std::vector<std::string> suggestedNames(Tool &tool, const std::string &name, int32_t sensorId) {
    const char *suggestions[3];
    size_t count = 0;
    zoracat_error error;
    if (zoracat_product_suggestions(tool.root(), name.c_str(), sensorId, suggestions, 3, &count, &error) !=
        ZORACAT_OK)
        tool.fail(error);
    return std::vector<std::string>(suggestions, suggestions + count);
}

// Where an alias comes from, as a person says it.
std::string aliasOrigin(Tool &tool, const zoracat::SourcedAlias &alias, int32_t sensorId) {
    if (tool.relative(alias.file) == zoracat::aliasFilesOfSensor(sensorId).front())
        return "shared alias";
    return "alias of " + std::string(sensorId2SensorName(sensorId));
}

int showProduct(Tool &tool, const ProductOptions &options) {
    int32_t sensorId = resolveSensor(options.sensor);
    zoracat_root *root = tool.root();
    Record record;
    zoracat_error error;
    zoracat::LookupDetails details;
    switch (zoracat::findProduct(root, options.name.c_str(), sensorId, record.get(), &error, &details)) {
    case ZORACAT_OK:
        break;
    case ZORACAT_NOT_FOUND:
        fail(exitNotFound, "no product \"" + options.name + "\" for " + sensorId2SensorName(sensorId) +
                               closestSuffix(suggestedNames(tool, options.name, sensorId)));
    case ZORACAT_ERROR_FILE:
        tool.failWithoutBands(error, sensorId, 0);
    default:
        tool.fail(error);
    }
    if (details.viaAlias) {
        std::fprintf(stderr, "zoracat: %s -> %s (%s)\n", printable(options.name).c_str(),
                     printable(details.alias.alias.name).c_str(),
                     aliasOrigin(tool, details.alias, sensorId).c_str());
        tool.note("alias from " + tool.relative(details.alias.file));
    }
    std::string fullName = catalog::fullProductName(*record.get());
    if (options.json) {
        Json json;
        details.alias.file = tool.relative(details.alias.file);
        writeRecordJson(json, fullName, *record.get(), true, &details);
        json.print();
        return exitOk;
    }
    std::printf("fullProductName=%s\n", printable(fullName).c_str());
    for (const productrecord::Field &field : productrecord::fields)
        std::printf("%s=%s\n", field.name, printable(productrecord::fieldText(*record.get(), field)).c_str());
    return exitOk;
}

} // namespace

void addProductCommands(CLI::App &app, Tool &tool) {
    auto listOptions = std::make_shared<ProductsOptions>();
    CLI::App *list = describe(app.add_subcommand(
        "products", "List every product/algorithm pair of the catalogue in file order: full name, numbering and "
                    "region, units, data type, description"));
    list->add_option("--sensor", listOptions->sensor,
                     "List the names a run for this sensor can ask for (name or ID): each wavelength-numbered "
                     "pair once for each of the sensor's bands inside its region")
        ->check(nonEmpty);
    list->add_flag("--json", listOptions->json,
                   "Print a JSON array, one object per record with every field; a numbered pair that is not "
                   "expanded shows <wave>, <band> or <int> in its fullName and description");
    list->callback([&tool, listOptions] {
        tool.command = [&tool, listOptions] { return listProducts(tool, *listOptions); };
    });

    auto showOptions = std::make_shared<ProductOptions>();
    CLI::App *show = describe(app.add_subcommand(
        "product", "Look a full product name up for a sensor (aliases and numbered names included) and print the "
                   "whole record; an alias applied is named on standard error"));
    show->add_option("NAME", showOptions->name, "Full product name, for example chlor_a or Rrs_443")->required();
    show->add_option("--sensor", showOptions->sensor, "Sensor name or ID")->required()->check(nonEmpty);
    show->add_flag("--json", showOptions->json, "Print a JSON object with every field and the alias applied");
    show->callback([&tool, showOptions] {
        tool.command = [&tool, showOptions] { return showProduct(tool, *showOptions); };
    });
}

} // namespace zoracat_tool
