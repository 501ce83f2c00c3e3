// zoracat cdl NAME... --sensor S: the products a run for the sensor makes,
// as the variables of a CDL file that ncgen compiles, their attributes those
// of the library's CF call (zoracat_cf_variable_of).
#include "commands.h"


#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>

namespace zoracat_tool {

namespace {

struct CdlOptions {
    std::vector<std::string> names;
    std::string sensor;
    std::string dims;
    std::string keywords;
    bool json = false;
};

// What the file's global keywords_vocabulary names: the keyword file's
// suites hold GCMD science keywords.
const char *const keywordsVocabulary = "GCMD Science Keywords";
const char *const conventions = "CF-1.8";

// ---- names and texts in CDL -------------------------------------------------

// Why name cannot be a NetCDF name that ncgen reads, or "" when it can: a
// NetCDF name begins with a letter, a digit, "_" or a multibyte UTF-8
// character, holds no "/" and no control character, and does not end in a
// blank; ncgen reads no "?" in a name, escaped or not.
std::string nameProblem(const std::string &name) {
    if (name.empty())
        return "it is empty";
    if (!zoracat_is_utf8(name.data(), name.size()))
        return "it is not UTF-8";
    const unsigned char first = static_cast<unsigned char>(name.front());
    if (!(std::isalnum(first) || first == '_' || first >= 0x80))
        return "it begins with \"" + name.substr(0, 1) + "\"";
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f)
            return "it holds a control character";
        if (c == '/' || c == '?')
            return std::string("it holds \"") + static_cast<char>(c) + "\"";
    }
    if (name.back() == ' ')
        return "it ends in a blank";
    return "";
}

// A NetCDF name as CDL writes it: a backslash before a leading digit and
// before every ASCII character other than a letter, a digit and "_.@+-".
std::string cdlName(const std::string &name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool plain = std::isalpha(c) || c == '_' || c >= 0x80 || (i > 0 && (std::isdigit(c) || c == '.' || c == '@' || c == '+' || c == '-'));
        if (!plain)
            out += '\\';
        out += name[i];
    }
    return out;
}

// A text as a CDL string, quotes included.
std::string cdlText(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            char octal[8];
            std::snprintf(octal, sizeof octal, "\\%03o", byte);
            out += octal;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// The shortest text that reads back as value (in any locale).
template <typename Number> std::string shortest(Number value) {
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A value of a numeric attribute as a CDL constant of its type: a whole
// number with the type's suffix ("-32767s", "255ub"), a float with "f", a
// double with a decimal point or an exponent; NaN and infinities by name.
std::string cdlNumber(int32_t type, double value) {
    const bool isFloat = type == ZORACAT_CF_TYPE_FLOAT;
    if (type == ZORACAT_CF_TYPE_FLOAT || type == ZORACAT_CF_TYPE_DOUBLE) {
        const char *suffix = isFloat ? "f" : "";
        if (std::isnan(value))
            return std::string("NaN") + suffix;
        if (std::isinf(value))
            return std::string(value < 0 ? "-Infinity" : "Infinity") + suffix;
        std::string text = isFloat ? shortest(static_cast<float>(value)) : shortest(value);
        if (text.find_first_of(".e") == std::string::npos)
            text += '.';
        return text + suffix;
    }
    const char *suffix = "";
    switch (type) {
    case ZORACAT_CF_TYPE_BYTE: suffix = "b"; break;
    case ZORACAT_CF_TYPE_UBYTE: suffix = "ub"; break;
    case ZORACAT_CF_TYPE_SHORT: suffix = "s"; break;
    case ZORACAT_CF_TYPE_USHORT: suffix = "us"; break;
    case ZORACAT_CF_TYPE_UINT: suffix = "u"; break;
    case ZORACAT_CF_TYPE_INT64: suffix = "ll"; break;
    case ZORACAT_CF_TYPE_UINT64: suffix = "ull"; break;
    default: break;
    }
    // Whole values the type holds (the CF call's promise), so the casts are exact.
    if (type == ZORACAT_CF_TYPE_UINT64)
        return shortest(static_cast<unsigned long long>(value)) + suffix;
    return shortest(static_cast<long long>(value)) + suffix;
}

// ---- what the file holds ------------------------------------------------------

struct Dimension {
    std::string name;
    long long length;
};

// --dims NAME=LEN,...: names that NetCDF takes, each once, lengths of at
// least 1; without the option, y and x of length 1.
std::vector<Dimension> dimensionsOf(const std::string &option) {
    if (option.empty())
        return {{"y", 1}, {"x", 1}};
    std::vector<Dimension> dimensions;
    std::set<std::string> seen;
    std::size_t at = 0;
    while (at <= option.size()) {
        std::size_t end = option.find(',', at);
        const std::string item = option.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? option.size() + 1 : end + 1;
        const std::size_t equals = item.find('=');
        if (equals == std::string::npos)
            fail(exitUsage, "--dims: \"" + item + "\" is not NAME=LEN");
        Dimension dimension{item.substr(0, equals), 0};
        const std::string length = item.substr(equals + 1);
        const std::string problem = nameProblem(dimension.name);
        if (!problem.empty())
            fail(exitUsage, "--dims: \"" + dimension.name + "\" cannot be a dimension name: " + problem);
        auto read = std::from_chars(length.data(), length.data() + length.size(), dimension.length);
        if (read.ec != std::errc() || read.ptr != length.data() + length.size() || dimension.length < 1)
            fail(exitUsage, "--dims: the length of \"" + dimension.name + "\" must be a whole number of at least 1, not \"" +
                                length + "\"");
        if (!seen.insert(dimension.name).second)
            fail(exitUsage, "--dims: \"" + dimension.name + "\" is given twice");
        dimensions.push_back(dimension);
    }
    return dimensions;
}

// One variable: its name (the product's full name) and the CF call's answer.
struct Variable {
    std::string name;
    zoracat_cf_variable *cf = nullptr;
    Variable(std::string name, zoracat_cf_variable *cf) : name(std::move(name)), cf(cf) {}
    Variable(Variable &&other) noexcept : name(std::move(other.name)), cf(other.cf) { other.cf = nullptr; }
    Variable(const Variable &) = delete;
    Variable &operator=(const Variable &) = delete;
    ~Variable() { zoracat_cf_variable_free(cf); }
};

// The variables of the names asked for, in that order, each full name once.
// Every lookup comes first, so that a name not found prints nothing.
std::vector<Variable> variablesOf(Tool &tool, const CdlOptions &options, int32_t sensorId) {
    std::vector<Record> records;
    for (const std::string &name : options.names) {
        records.emplace_back();
        findProductOrFail(tool, name, sensorId, records.back().get());
    }
    std::vector<Variable> variables;
    std::set<std::string> seen;
    for (const Record &record : records) {
        char name[512];
        zoracat_full_name(record.get(), name, sizeof name);
        const std::string fullName = name;
        if (!seen.insert(fullName).second)
            continue;
        const std::string problem = nameProblem(fullName);
        if (!problem.empty())
            fail(exitNotFound, "\"" + fullName + "\" cannot be a NetCDF variable name: " + problem);
        zoracat_cf_variable *cf = nullptr;
        zoracat_error error;
        if (zoracat_cf_variable_of(record.get(), &cf, &error) != ZORACAT_OK)
            fail(exitNotFound, fullName + ": " + error.message);
        variables.emplace_back(fullName, cf);
    }
    return variables;
}

// The problems of each variable, on standard error.
void reportProblems(const std::vector<Variable> &variables) {
    for (const Variable &variable : variables)
        for (uint32_t bit = 1; bit != 0; bit <<= 1)
            if (const char *finding = zoracat_cf_problem_text(variable.cf, bit))
                std::fprintf(stderr, "zoracat: %s: %s (%s)\n", printable(variable.name).c_str(),
                             printable(finding).c_str(), zoracat_cf_problem_name(bit));
}

// The global attributes: the conventions, and the suite's keywords.
std::vector<std::pair<std::string, std::string>> globalAttributes(Tool &tool, const CdlOptions &options) {
    std::vector<std::pair<std::string, std::string>> attributes = {{"Conventions", conventions}};
    if (!options.keywords.empty()) {
        std::string joined;
        for (const std::string &keyword : suiteKeywordsOrFail(tool, options.keywords))
            joined += (joined.empty() ? "" : ", ") + keyword;
        attributes.emplace_back("keywords", joined);
        attributes.emplace_back("keywords_vocabulary", keywordsVocabulary);
    }
    return attributes;
}

void printCdl(const std::string &datasetName, const std::vector<Dimension> &dimensions,
              const std::vector<Variable> &variables, const std::vector<std::pair<std::string, std::string>> &globals) {
    std::printf("netcdf %s {\ndimensions:\n", cdlName(datasetName).c_str());
    std::string shape;
    for (const Dimension &dimension : dimensions) {
        std::printf("\t%s = %lld ;\n", cdlName(dimension.name).c_str(), dimension.length);
        shape += (shape.empty() ? "" : ", ") + cdlName(dimension.name);
    }
    std::printf("variables:\n");
    for (const Variable &variable : variables) {
        const std::string name = cdlName(variable.name);
        std::printf("\t%s %s(%s) ;\n", zoracat_cf_type_name(variable.cf->type), name.c_str(), shape.c_str());
        for (size_t i = 0; i < variable.cf->attribute_count; ++i) {
            const zoracat_cf_attribute &attribute = variable.cf->attributes[i];
            std::string value;
            if (attribute.type == ZORACAT_CF_TYPE_CHAR)
                value = cdlText(std::string_view(attribute.text, attribute.count));
            for (size_t k = 0; attribute.type != ZORACAT_CF_TYPE_CHAR && k < attribute.count; ++k)
                value += (k ? ", " : "") + cdlNumber(attribute.type, attribute.values[k]);
            std::printf("\t\t%s:%s = %s ;\n", name.c_str(), cdlName(attribute.name).c_str(), value.c_str());
        }
    }
    std::printf("\n// global attributes:\n");
    for (const auto &[name, text] : globals)
        std::printf("\t\t:%s = %s ;\n", cdlName(name).c_str(), cdlText(text).c_str());
    std::printf("}\n");
}

void writeAttributeJson(Json &json, const zoracat_cf_attribute &attribute) {
    json.writer().StartObject();
    json.key("name"), json.text(attribute.name);
    json.key("type"), json.text(zoracat_cf_type_name(attribute.type));
    if (attribute.type == ZORACAT_CF_TYPE_CHAR) {
        json.key("text"), json.text(std::string_view(attribute.text, attribute.count));
    } else {
        json.key("values");
        json.writer().StartArray();
        for (size_t k = 0; k < attribute.count; ++k) {
            const double value = attribute.values[k];
            if (attribute.type == ZORACAT_CF_TYPE_FLOAT)
                json.number(static_cast<float>(value));
            else if (attribute.type == ZORACAT_CF_TYPE_DOUBLE)
                json.number(value);
            else if (attribute.type == ZORACAT_CF_TYPE_UINT64)
                json.writer().Uint64(static_cast<uint64_t>(value));
            else
                json.number(static_cast<int64_t>(value));
        }
        json.writer().EndArray();
    }
    json.writer().EndObject();
}

void printJson(const std::vector<Dimension> &dimensions, const std::vector<Variable> &variables,
               const std::vector<std::pair<std::string, std::string>> &globals) {
    Json json;
    json.writer().StartObject();
    json.key("dimensions");
    json.writer().StartArray();
    for (const Dimension &dimension : dimensions) {
        json.writer().StartObject();
        json.key("name"), json.text(dimension.name);
        json.key("length"), json.number(static_cast<int64_t>(dimension.length));
        json.writer().EndObject();
    }
    json.writer().EndArray();
    json.key("variables");
    json.writer().StartArray();
    for (const Variable &variable : variables) {
        json.writer().StartObject();
        json.key("name"), json.text(variable.name);
        json.key("type"), json.text(zoracat_cf_type_name(variable.cf->type));
        json.key("dimensions");
        json.writer().StartArray();
        for (const Dimension &dimension : dimensions)
            json.text(dimension.name);
        json.writer().EndArray();
        json.key("attributes");
        json.writer().StartArray();
        for (size_t i = 0; i < variable.cf->attribute_count; ++i)
            writeAttributeJson(json, variable.cf->attributes[i]);
        json.writer().EndArray();
        json.key("problems");
        json.writer().StartArray();
        for (uint32_t bit = 1; bit != 0; bit <<= 1) {
            if (const char *finding = zoracat_cf_problem_text(variable.cf, bit)) {
                json.writer().StartObject();
                json.key("problem"), json.text(zoracat_cf_problem_name(bit));
                json.key("finding"), json.text(finding);
                json.writer().EndObject();
            }
        }
        json.writer().EndArray();
        json.writer().EndObject();
    }
    json.writer().EndArray();
    json.key("attributes");
    json.writer().StartArray();
    for (const auto &[name, text] : globals) {
        json.writer().StartObject();
        json.key("name"), json.text(name);
        json.key("type"), json.text("char");
        json.key("text"), json.text(text);
        json.writer().EndObject();
    }
    json.writer().EndArray();
    json.writer().EndObject();
    json.print();
}

int showCdl(Tool &tool, const CdlOptions &options) {
    const int32_t sensorId = resolveSensor(options.sensor);
    const std::vector<Dimension> dimensions = dimensionsOf(options.dims);
    const std::vector<Variable> variables = variablesOf(tool, options, sensorId);
    const auto globals = globalAttributes(tool, options);
    reportProblems(variables);
    if (options.json)
        printJson(dimensions, variables, globals);
    else
        printCdl(sensorId2SensorName(sensorId), dimensions, variables, globals);
    return exitOk;
}

} // namespace

void addCdlCommands(CLI::App &app, Tool &tool) {
    auto options = std::make_shared<CdlOptions>();
    CLI::App *cdl = describe(app.add_subcommand(
        "cdl", "Print a CDL file (for ncgen -k nc4) with one variable per product, its type and CF attributes "
               "from the library; what a record cannot say right goes to standard error"));
    cdl->add_option("NAME", options->names, "Full product names, as zoracat product takes them")->required();
    cdl->add_option("--sensor", options->sensor, "Sensor name or ID")->required()->check(nonEmpty);
    cdl->add_option("--dims", options->dims,
                    "The variables' dimensions, outermost first, as NAME=LEN,... (default: y=1,x=1)")
        ->check(nonEmpty);
    cdl->add_option("--keywords", options->keywords,
                    "Also the keyword suite's keywords as the global keywords attribute, comma-separated")
        ->check(nonEmpty);
    cdl->add_flag("--json", options->json,
                  "Print a JSON object {\"dimensions\", \"variables\", \"attributes\"} with type names and values "
                  "instead");
    cdl->callback([&tool, options] { tool.command = [&tool, options] { return showCdl(tool, *options); }; });
}

} // namespace zoracat_tool
