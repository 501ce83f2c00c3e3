// zoracat products, zoracat product NAME: the catalogue walk and the lookup
// by full product name, through the data root's handle.
#include "commands.h"
#include "regions.h"

#include "rules/catalogueRules.h"
#include "rules/productRecord.h"
#include "root/zoracatRoot.h"

#include <cstdio>
#include <memory>
#include <unordered_map>

namespace zoracat_tool {

namespace {

std::string text(const char *value) { return value ? value : ""; }

// One line of a listing: the name under which it is asked for and the
// record it stands for; withNumber false for a numbered pair read without
// a number (shown as a template: "Rrs_<wave>").
struct Listed {
    std::string name;
    Record record;
    bool withNumber;
};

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

// Every pair of the walk, in file order, read without a number.  A walk
// that ends on a faulty entry fails with it (nothing is listed).
std::vector<Record> walkCatalogue(Tool &tool) {
    zoracat_root *root = tool.root();
    zoracat_error error;
    size_t count = 0;
    if (zoracat_pair_count(root, &count, &error) != ZORACAT_OK)
        tool.fail(error);
    std::vector<Record> pairs(count);
    for (size_t i = 0; i < count; ++i)
        if (zoracat_get_pair(root, i, pairs[i].get(), &error) != ZORACAT_OK)
            tool.fail(error);
    return pairs;
}

// The names a run for the sensor can ask for, as the library lists them.
std::vector<std::string> productNames(Tool &tool, int32_t sensorId, zoracat_error &error, bool &listed) {
    const char *const *names = nullptr;
    size_t count = 0;
    listed = zoracat_product_names(tool.root(), sensorId, &names, &count, &error) == ZORACAT_OK;
    return listed ? std::vector<std::string>(names, names + count) : std::vector<std::string>();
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

int listProducts(Tool &tool, const ProductsOptions &options) {
    int32_t sensorId = options.sensor.empty() ? -1 : resolveSensor(options.sensor);
    std::vector<Record> pairs = walkCatalogue(tool);
    std::vector<Listed> listed;
    if (sensorId < 0) {
        for (Record &pair : pairs)
            listed.push_back({catalog::templateProductName(*pair.get()), std::move(pair), false});
    } else {
        zoracat_error error;
        bool ok;
        std::vector<std::string> names = productNames(tool, sensorId, error, ok);
        if (!ok && error.status == ZORACAT_ERROR_FILE)
            tool.failWithoutBands(error, sensorId, 0);
        if (!ok)
            tool.fail(error);
        // The names a lookup does not give (a band- or integer-numbered
        // pair's template) stand for the first pair of that template.
        std::unordered_map<std::string, size_t> templates;
        for (size_t i = pairs.size(); i-- > 0;)
            templates[catalog::templateProductName(*pairs[i].get())] = i;
        for (const std::string &name : names) {
            Record found;
            zoracat_status status = zoracat_find_product(tool.root(), name.c_str(), sensorId, found.get(), &error);
            if (status == ZORACAT_OK) {
                listed.push_back({name, std::move(found), true});
                continue;
            }
            auto pair = templates.find(name);
            if (status != ZORACAT_NOT_FOUND || pair == templates.end())
                tool.fail(error);
            listed.push_back({name, pairs[pair->second], false});
        }
    }

    if (options.json) {
        Json json;
        json.writer().StartArray();
        for (const Listed &entry : listed)
            writeRecordJson(json, entry.name, *entry.record.get(), entry.withNumber);
        json.writer().EndArray();
        json.print();
        return exitOk;
    }
    Table table({"NAME", "NUMBERING", "UNITS", "TYPE", "DESCRIPTION"});
    for (const Listed &entry : listed) {
        const productInfo_str &info = *entry.record.get();
        table.add({entry.name, numbering(info), text(info.units), text(info.dataType),
                   shownDescription(info, entry.withNumber)});
    }
    table.print();
    return exitOk;
}

struct ProductOptions {
    std::string name;
    std::string sensor;
    bool json = false;
};

// The names that a near miss is compared with: those a run for the sensor
// can ask for and the sensor's aliases; where the sensor's bands cannot be
// read, the walk's names (wavelength-numbered pairs as templates).
std::vector<std::string> knownNames(Tool &tool, int32_t sensorId) {
    zoracat_error error;
    bool listed;
    std::vector<std::string> names = productNames(tool, sensorId, error, listed);
    if (!listed)
        for (const Record &pair : walkCatalogue(tool))
            names.push_back(catalog::templateProductName(*pair.get()));
    for (const auto &entry : zoracat::aliasesOf(*tool.root(), sensorId).byName)
        names.push_back(entry.first);
    return names;
}

// Where an alias comes from, as a person says it.
std::string aliasOrigin(Tool &tool, const zoracat::SourcedAlias &alias, int32_t sensorId) {
    if (tool.relative(alias.file) == zoracat::aliasFilesOfSensor(sensorId).front())
        return "shared alias";
    return "alias of " + std::string(sensorId2SensorName(sensorId));
}

} // namespace

void findProductOrFail(Tool &tool, const std::string &name, int32_t sensorId, productInfo_str *record,
                       zoracat::LookupDetails *details) {
    zoracat_error error;
    switch (zoracat::findProduct(tool.root(), name.c_str(), sensorId, record, &error, details)) {
    case ZORACAT_OK:
        return;
    case ZORACAT_NOT_FOUND:
        fail(exitNotFound, "no product \"" + name + "\" for " + sensorId2SensorName(sensorId) +
                               closestSuffix(closestNames(name, knownNames(tool, sensorId))));
    case ZORACAT_ERROR_FILE:
        tool.failWithoutBands(error, sensorId, 0);
    default:
        tool.fail(error);
    }
}

namespace {

int showProduct(Tool &tool, const ProductOptions &options) {
    int32_t sensorId = resolveSensor(options.sensor);
    Record record;
    zoracat::LookupDetails details;
    findProductOrFail(tool, options.name, sensorId, record.get(), &details);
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
