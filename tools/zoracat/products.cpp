// zoracat products, zoracat product NAME: the catalogue walk and the lookup
// by full product name, through the data root's handle.
#include "commands.h"
#include "regions.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <memory>

namespace zoracat_tool {

namespace {

std::string_view text(const char *value) { return value ? value : ""; }

// The description a listing shows: a template's with its placeholder.
std::string shownDescription(const productInfo_str &info, bool withNumber) {
    return withNumber ? std::string(text(info.description)) : descriptionTemplateOf(info);
}

// "wave REGIONS MIN-MAX" for a pair numbered by wavelength (REGIONS when
// the range is a span of regions), else the designator.
class Numbering {
public:
    // numbering: zoracat_numbering's of info
    std::string_view of(const productInfo_str &info, int numbering) {
        if (numbering != 1)
            return text(info.paramDesignator);
        // The pairs of a listing share a few ranges: one is written once
        // for the rows that follow with it.
        if (!valid_ || info.paramWaveMin != lowest_ || info.paramWaveMax != highest_) {
            lowest_ = info.paramWaveMin, highest_ = info.paramWaveMax, valid_ = true;
            std::string span = regionSpan(lowest_, highest_);
            shown_ = "wave " + (span.empty() ? "" : span + " ") + std::to_string(lowest_) + "-" +
                     std::to_string(highest_);
        }
        return shown_;
    }

private:
    bool valid_ = false;
    int32_t lowest_ = 0, highest_ = 0;
    std::string shown_;
};

// What the JSON of a looked-up record says of the alias applied.
struct AppliedAlias {
    std::string alias, fullName, file;
};

// One record as a JSON object: "fullName", then every field of the record
// under its own name (as the library describes the fields); a template has
// its description template ("Reflectance at <wave> nm") as its description.
// With alias given, the alias applied follows ("alias": null for none).
void writeRecordJson(Json &json, std::string_view fullName, const productInfo_str &info, bool withNumber,
                     const AppliedAlias *alias = nullptr, bool withAlias = false) {
    json.writer().StartObject();
    json.key("fullName"), json.text(fullName);
    const char *const start = reinterpret_cast<const char *>(&info);
    for (size_t i = 0; const zoracat_field *field = zoracat_record_field(i); i++) {
        json.key(field->name);
        const char *member = start + field->offset;
        if (member == reinterpret_cast<const char *>(&info.description)) {
            json.text(shownDescription(info, withNumber));
            continue;
        }
        switch (field->kind) {
        case ZORACAT_FIELD_TEXT: json.text(*reinterpret_cast<char *const *>(member)); break;
        case ZORACAT_FIELD_INTEGER: json.number(*reinterpret_cast<const int32_t *>(member)); break;
        case ZORACAT_FIELD_REAL: json.number(*reinterpret_cast<const double *>(member)); break;
        }
    }
    if (withAlias) {
        json.key("alias");
        if (alias == nullptr) {
            json.writer().Null();
        } else {
            json.writer().StartObject();
            json.key("alias"), json.text(alias->alias);
            json.key("fullName"), json.text(alias->fullName);
            json.key("file"), json.text(alias->file);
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
    bool byWavelength = false; // a name numbered by wavelength was shown: the band file answered

    void show(std::string_view name, const productInfo_str &info, bool withNumber) {
        const int numbering = zoracat_numbering(&info);
        byWavelength = byWavelength || numbering == 1;
        if (json != nullptr) {
            writeRecordJson(*json, name, info, withNumber);
            if (streamJson)
                json->flush();
            return;
        }
        // A description that the table's first pass does not read is not
        // written out.
        std::string_view description;
        if (!measuring || table->measured(descriptionColumn)) {
            if (withNumber) {
                description = text(info.description);
            } else {
                descriptionTemplateInto(template_, info);
                description = template_;
            }
        }
        if (measuring)
            table->measure({name, numbering_.of(info, numbering), text(info.units), text(info.dataType), description});
        else
            table->printRow({name, numbering_.of(info, numbering), text(info.units), text(info.dataType), description});
    }

private:
    static constexpr size_t descriptionColumn = 4; // of listProducts' table
    Numbering numbering_;
    std::string template_; // a template's description, kept for its capacity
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
        output.show(templateNameOf(*pair.get()), *pair.get(), false);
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
    if (output.byWavelength)
        tool.noteBandFile(sensorId, 0);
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
std::string aliasOrigin(Tool &tool, const char *file, int32_t sensorId) {
    if (tool.relative(file) == zoracat_data_file_name(ZORACAT_FILE_SHARED_ALIASES))
        return "shared alias";
    return "alias of " + std::string(sensorId2SensorName(sensorId));
}

// The alias files of sensorId that are there but cannot be read, each said
// once: the lookup skips them as if they were absent, which may be why a
// name is not found.
void sayUnreadableAliasFiles(Tool &tool, int32_t sensorId) {
    const char *const *files = nullptr;
    size_t fileCount = 0;
    const zoracat_alias_problem *problems = nullptr;
    size_t problemCount = 0;
    zoracat_error error;
    if (zoracat_alias_files(tool.root(), sensorId, &files, &fileCount, &problems, &problemCount, &error) !=
        ZORACAT_OK)
        tool.fail(error);
    for (size_t p = 0; p < problemCount; p++) {
        const std::string file = problems[p].file;
        if (std::none_of(files, files + fileCount, [&](const char *read) { return file == read; }))
            tool.say(tool.relative(file) + ": " + problems[p].message);
    }
}

} // namespace

void findProductOrFail(Tool &tool, const std::string &name, int32_t sensorId, productInfo_str *record,
                       zoracat_lookup_details *details, bool sayAlias) {
    sayUnreadableAliasFiles(tool, sensorId);
    zoracat_lookup_details ownDetails;
    if (details == nullptr)
        details = &ownDetails;
    zoracat_error error;
    zoracat_status status = zoracat_find_product_details(tool.root(), name.c_str(), sensorId, record, details, &error);
    if (sayAlias && status == ZORACAT_OK && details->alias != nullptr)
        tool.say(name + " -> " + details->aliasTarget + " (" + aliasOrigin(tool, details->aliasFile, sensorId) + ")");
    // The files that decided the answer, found or not.
    if (status == ZORACAT_OK || status == ZORACAT_NOT_FOUND) {
        if (details->aliasFile != nullptr)
            tool.note("alias from " + tool.relative(details->aliasFile));
        if (details->bandFileCount > 0)
            tool.note("band file " + tool.relative(details->bandFiles[details->bandFileCount - 1]));
    }
    switch (status) {
    case ZORACAT_OK:
        return;
    case ZORACAT_NOT_FOUND:
        fail(exitNotFound, "no product \"" + name + "\" for " + sensorId2SensorName(sensorId) +
                               closestSuffix(suggestedNames(tool, name, sensorId)));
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
    zoracat_lookup_details details;
    findProductOrFail(tool, options.name, sensorId, record.get(), &details, true);
    char name[512];
    zoracat_full_name(record.get(), name, sizeof name);
    std::string fullName = name;
    if (options.json) {
        Json json;
        AppliedAlias applied;
        if (details.alias != nullptr)
            applied = {details.alias, details.aliasTarget, tool.relative(details.aliasFile)};
        writeRecordJson(json, fullName, *record.get(), true, details.alias != nullptr ? &applied : nullptr, true);
        json.print();
        return exitOk;
    }
    std::printf("fullProductName=%s\n", printable(fullName).c_str());
    for (size_t i = 0; const zoracat_field *field = zoracat_record_field(i); i++) {
        std::string value =
            writtenText([&](char *out, size_t size) { return zoracat_field_text(record.get(), i, out, size); });
        std::printf("%s=%s\n", field->name, printable(value).c_str());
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
