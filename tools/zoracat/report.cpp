// zoracat report [-o FILE]: the data root as one self-contained HTML page:
// the catalogue as a table with a search box and a sensor selector, each
// sensor's band chart, band table and aliases, the keyword suites and the
// check's findings.
//
// Safety: every text of the data root goes through markupText (never
// parsed as markup, in the page and in the inline SVG alike); the one
// script is fixed text that reads the rows from the page, so no data ever
// stands inside it; and the page's content security policy lets only that
// script and that style run (a random nonce), and fetches nothing.
#include "bandChart.h"
#include "commands.h"
#include "rootFacts.h"
#include "units.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <unordered_map>

namespace zoracat_tool {

namespace {

struct ReportOptions {
    std::string output; // "" for standard output
};

// A null text field becomes "" here, since building a std::string from a null pointer is
// undefined.
std::string orEmpty(const char *text) { return text ? text : ""; }

// A random token for the content security policy: neither the data root nor
// anyone who wrote it can know it.
std::string nonce() {
    // These 62 characters need no escaping in the policy or in an attribute, so writeReport puts
    // the token in without markupText. sizeof also counts the terminating null, hence the - 1: the
    // index runs from 0 to 61.
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string token;
    for (int i = 0; i < 24; ++i)
        token += digits[random() % (sizeof digits - 1)];
    return token;
}

// An id from a registry name: letters and digits kept, anything else "-".
std::string idOf(const std::string &name) {
    // Works byte by byte with fixed ASCII ranges, so the locale has no say and a two-byte UTF-8
    // letter becomes "--"; "Ab 1.2" gives "Ab-1-2". A space must not survive, because
    // aria-labelledby reads its value as a list of ids separated by spaces.
    std::string id;
    for (char c : name)
        id += (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ? c : '-';
    return id;
}

// The two [hidden] rules are needed because display: flex and display: block would otherwise
// override the browser's own hiding of hidden elements, which the script relies on. The nth-child
// numbers follow the column order of writeCatalogue (2 units, 3 type, 5 category, 6 sensors) and
// stand in for the table head that narrow screens do not show, so a moved column needs them
// changed.
const char *const style = R"(
:root { color-scheme: light; }
* { box-sizing: border-box; }
body { margin: 0; padding: 0 0.75rem 2rem; font: 15px/1.45 system-ui, sans-serif; color: #1b1b1b; background: #fff;
       overflow-wrap: break-word; }
header, main { max-width: 72rem; margin: 0 auto; }
h1 { font-size: 1.5rem; margin: 1rem 0 0.25rem; }
h2 { font-size: 1.25rem; margin: 2rem 0 0.5rem; border-bottom: 1px solid #ccc; }
h3 { font-size: 1.1rem; margin: 1.5rem 0 0.5rem; }
nav a { margin-right: 1rem; }
a { color: #1a4f9c; }
.scroll { overflow-x: auto; max-width: 100%; }
table { border-collapse: collapse; width: 100%; }
th, td { text-align: left; vertical-align: top; padding: 0.2rem 0.4rem; border-bottom: 1px solid #e4e4e4; }
th { background: #f3f3f3; position: sticky; top: 0; }
td.number { text-align: right; font-variant-numeric: tabular-nums; white-space: nowrap; }
code, .name { font-family: ui-monospace, monospace; font-size: 0.92em; overflow-wrap: anywhere; }
#controls { display: flex; flex-wrap: wrap; gap: 0.5rem 1rem; align-items: center; margin: 0.5rem 0; }
#controls[hidden] { display: none; }
#controls input, #controls select { font: inherit; padding: 0.25rem 0.4rem; max-width: 100%; }
#controls input:focus, #controls select:focus, a:focus { outline: 3px solid #f0a000; outline-offset: 1px; }
.problem { color: #8a1c00; margin: 0.2rem 0 0; }
.error { color: #8a1c00; }
.warning { color: #7a5300; }
.note { color: #555; }
figure { margin: 0.5rem 0; }
svg { max-width: 100%; height: auto; }
ul.keywords { margin: 0.25rem 0 0; padding-left: 1.25rem; }
@media (max-width: 40rem) {
  #products thead { display: none; }
  #products tr { display: block; padding: 0.4rem 0; border-bottom: 1px solid #ccc; }
  #products tr[hidden] { display: none; }
  #products td { display: block; border: 0; padding: 0.05rem 0; }
  #products td:first-child { font-weight: bold; }
  #products td:nth-child(2)::before { content: "Units: "; color: #555; }
  #products td:nth-child(3)::before { content: "Type: "; color: #555; }
  #products td:nth-child(5)::before { content: "Category: "; color: #555; }
  #products td:nth-child(6)::before { content: "Sensors: "; color: #555; }
}
)";

// The rows are filtered by the search text (in the name or the
// description, letters in any case) and the sensor chosen (rows of the
// names it can ask for; a template stands for its names); the address's
// "#q=...&sensor=..." sets both, and both are kept in the address.
const char *const script = R"(
(function () {
  'use strict';
  var controls = document.getElementById('controls');
  var query = document.getElementById('q');
  var sensor = document.getElementById('sensor');
  var shown = document.getElementById('shown');
  var rows = Array.prototype.slice.call(document.querySelectorAll('#products tbody tr'));
  var keys = rows.map(function (row) {
    return (row.cells[0].textContent + ' ' + row.cells[3].textContent).toLowerCase();
  });
  controls.hidden = false;
  function apply() {
    var text = query.value.trim().toLowerCase();
    var option = sensor.options[sensor.selectedIndex];
    var id = option ? option.getAttribute('data-id') : '';
    var count = 0;
    rows.forEach(function (row, i) {
      var visible = keys[i].indexOf(text) >= 0;
      if (visible && id) {
        visible = row.getAttribute('data-kind') !== 'template' &&
                  row.getAttribute('data-sensors').split(' ').indexOf(id) >= 0;
      }
      row.hidden = !visible;
      if (visible) count++;
    });
    shown.textContent = count + ' of ' + rows.length + ' rows';
  }
  function fromAddress() {
    var wanted = new URLSearchParams(location.hash.slice(1));
    query.value = wanted.get('q') || '';
    var name = (wanted.get('sensor') || '').toLowerCase();
    sensor.selectedIndex = 0;
    for (var i = 0; i < sensor.options.length; i++) {
      var option = sensor.options[i];
      if (name && (option.value.toLowerCase() === name || option.getAttribute('data-id') === name))
        sensor.selectedIndex = i;
    }
    apply();
  }
  function toAddress() {
    var wanted = new URLSearchParams();
    if (query.value) wanted.set('q', query.value);
    if (sensor.value) wanted.set('sensor', sensor.value);
    var hash = wanted.toString();
    try {
      history.replaceState(null, '', hash ? '#' + hash : location.pathname + location.search);
    } catch (e) {
      /* an address that cannot be replaced: the filter still applies */
    }
  }
  query.addEventListener('input', function () { apply(); toAddress(); });
  sensor.addEventListener('change', function () { apply(); toAddress(); });
  window.addEventListener('hashchange', fromAddress);
  fromAddress();
})();
)";

// A CF problem beside its pair, and which of the pair's names have it.
struct PairProblem {
    CfProblem problem;
    std::vector<std::string> names; // for a wavelength-numbered pair
    std::string where;              // "FILE:LINE" of the check's finding of it, when there is one
};

// One row of the catalogue table.
struct Row {
    std::string name;
    // Borrowed, not owned: a pair's record is held by the walk and a name's by the sensor facts,
    // so both must outlive the rows.
    const productInfo_str *record;
    std::string description;
    bool isTemplate;                   // a wavelength-numbered pair: its names are rows of their own
    std::vector<std::string> sensors;  // who can ask for it
    // In step with sensors, index by index: these go to the data-sensors attribute for the
    // selector, while sensors is what the reader sees.
    std::vector<int32_t> sensorIds;
    // A pair's CF problems, each once (those of its names, for a
    // wavelength-numbered pair); none on the names' own rows.
    std::vector<PairProblem> problems;
    size_t namesUnder = 0;             // a wavelength-numbered pair's names
};

// The page grows as one string in memory: add takes markup as it stands, text takes anything from
// the data root and passes it through markupText. Data handed to add would be parsed as markup.
class Page {
public:
    void add(const std::string &html) { html_ += html; }
    void text(std::string_view text) { html_ += markupText(text); }
    const std::string &html() const { return html_; }

private:
    std::string html_;
};

// attributes goes in unescaped and must bring its own leading space, since it follows the tag name
// directly.
void cell(Page &page, const std::string &text, const char *attributes = "") {
    page.add(std::string("<td") + attributes + ">");
    page.text(text);
    page.add("</td>");
}

std::string joined(const std::vector<std::string> &items, const char *separator) {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i)
        text += (i ? separator : "") + items[i];
    return text;
}

// The rows: every pair of the walk (a template for a wavelength-numbered
// one), each followed by the names the sensors ask for under it.  Each CF
// finding of the check goes beside its pair, with its file and line (a
// problem that no name the sensors ask for has, as the finding words it),
// and is marked in placed, so that the findings list does not say it again.
std::vector<Row> catalogueRows(const CatalogueWalk &walk, const std::vector<SensorFacts> &sensors,
                               const std::vector<CheckFinding> &findings, std::vector<bool> &placed) {
    // Rows are built in two levels, the pairs and the names under each, and flattened only at the
    // end, so that names found sensor by sensor still land behind their own pair.
    std::vector<Row> pairs;
    std::unordered_map<std::string, size_t> pairOfName; // the first pair of each name
    for (const CataloguePair &pair : walk.pairs) {
        // emplace keeps the first entry, so when two pairs share a template name, the names,
        // sensors and findings go to the earlier row; the later one still gets a row, without
        // them.
        pairOfName.emplace(pair.templateName, pairs.size());
        pairs.push_back({pair.templateName, pair.record.get(), pair.descriptionTemplate, pair.byWavelength, {}, {}, {}, 0});
    }
    // A problem of a name, beside its pair: once per problem and text.
    auto addProblems = [&pairs](size_t pair, const AskableName &name) {
        std::vector<PairProblem> &problems = pairs[pair].problems;
        for (const CfProblem &problem : name.cfProblems) {
            // Names with the same problem and text share one entry that lists them: two such names
            // give one PairProblem with two names. A text that differs starts an entry of its own.
            auto same = std::find_if(problems.begin(), problems.end(), [&](const PairProblem &known) {
                return known.problem.name == problem.name && known.problem.text == problem.text;
            });
            if (same == problems.end())
                same = problems.insert(problems.end(), {problem, {}, {}});
            same->names.push_back(name.name);
        }
    };
    std::vector<std::vector<Row>> namesUnder(pairs.size());
    std::unordered_map<std::string, std::pair<size_t, size_t>> expanded; // name -> (pair, index under it)
    std::map<size_t, std::map<int32_t, size_t>> countOfTemplate;        // pair -> sensor -> names
    for (const SensorFacts &sensor : sensors) {
        for (const AskableName &name : sensor.names) {
            auto owner = pairOfName.find(name.templateName);
            // A name whose template is not in the walk, as when the walk stopped early, has no row
            // to go under and is left out.
            if (owner == pairOfName.end())
                continue;
            // A negative wavelength marks a name not numbered by wavelength: the pair's own row
            // stands for it and none is added below.
            if (name.wavelength < 0) {
                Row &row = pairs[owner->second];
                row.sensors.push_back(sensor.sensor);
                row.sensorIds.push_back(sensor.sensorId);
                if (row.sensors.size() == 1) // an unnumbered name's record is the same for every sensor
                    addProblems(owner->second, name);
                continue;
            }
            // Counted before the duplicate test below, since a name that another sensor brought
            // first still counts for this one.
            countOfTemplate[owner->second][sensor.sensorId]++;
            // The value is the place the row is about to take, as the size is read before
            // push_back: the first name under pair 7 is (7, 0), the next (7, 1). Places are kept
            // rather than pointers because the vectors grow. For a known name emplace changes
            // nothing, and at is the earlier entry.
            auto [at, added] = expanded.emplace(name.name, std::make_pair(owner->second, namesUnder[owner->second].size()));
            if (added) {
                namesUnder[owner->second].push_back(
                    {name.name, name.record->get(), orEmpty((*name.record)->description), false, {}, {}, {}, 0});
                // Only for a new name, so that one asked for by several sensors stands once in a
                // problem's list, whose length is later compared with namesUnder.
                addProblems(owner->second, name);
            }
            Row &row = namesUnder[at->second.first][at->second.second];
            row.sensors.push_back(sensor.sensor);
            row.sensorIds.push_back(sensor.sensorId);
        }
    }
    // The outer loop runs over sensors so that a pair's list keeps their order; the inner map is
    // sorted by sensor ID instead. A sensor with five names under the pair adds its name and "
    // (5)", one with none adds nothing.
    for (const SensorFacts &sensor : sensors)
        for (auto &[pair, counts] : countOfTemplate)
            if (auto count = counts.find(sensor.sensorId); count != counts.end()) {
                pairs[pair].sensors.push_back(sensor.sensor + " (" + std::to_string(count->second) + ")");
                pairs[pair].sensorIds.push_back(sensor.sensorId);
            }
    placed.assign(findings.size(), false);
    for (size_t i = 0; i < findings.size(); ++i) {
        const CheckFinding &finding = findings[i];
        // A null name is taken to mean that the finding is no CF problem. It stays unplaced, like
        // one whose product has no row, and so writeFindings lists it.
        const char *problemName = zoracat_cf_problem_name(finding.cfProblem);
        auto owner = pairOfName.find(finding.product);
        if (problemName == nullptr || owner == pairOfName.end())
            continue;
        std::string where = finding.file + (finding.line > 0 ? ":" + std::to_string(finding.line) : "");
        std::vector<PairProblem> &problems = pairs[owner->second].problems;
        bool known = false;
        // Each finding takes the first problem of its name that has no place yet. With one such
        // problem from the names and two findings, the first finding gives it its place, and the
        // second becomes an entry of its own with the finding's message and no names.
        for (PairProblem &problem : problems)
            if (problem.problem.name == problemName && problem.where.empty()) {
                problem.where = where; // the problem as the names have it, now with its place
                known = true;
                break;
            }
        if (!known)
            problems.push_back({{problemName, finding.message}, {}, where});
        placed[i] = true;
    }
    std::vector<Row> rows;
    for (size_t i = 0; i < pairs.size(); ++i) {
        std::vector<Row> &under = namesUnder[i];
        // The names were gathered sensor by sensor; prod_ix puts them in one order, and the stable
        // sort leaves equal ones in the order they were met.
        std::stable_sort(under.begin(), under.end(),
                         [](const Row &a, const Row &b) { return a.record->prod_ix < b.record->prod_ix; });
        pairs[i].namesUnder = under.size();
        rows.push_back(std::move(pairs[i]));
        for (Row &row : under)
            rows.push_back(std::move(row));
    }
    return rows;
}

void writeCatalogue(Page &page, const CatalogueWalk &walk, const std::vector<SensorFacts> &sensors,
                    const CheckFacts &check, std::vector<bool> &placed) {
    // Must run before writeFindings, since it fills placed. The rows borrow records from walk and
    // sensors, which the caller keeps.
    std::vector<Row> rows = catalogueRows(walk, sensors, check.findings, placed);
    page.add("<section id=\"catalogue\" aria-labelledby=\"catalogue-title\">\n<h2 id=\"catalogue-title\">Catalogue</h2>\n");
    page.add("<p>" + std::to_string(walk.pairs.size()) +
             " product/algorithm pairs, each followed by the names that the sensors ask for under it "
             "(a wavelength-numbered pair once for each band inside its region).</p>\n");
    if (!walk.error.empty()) {
        page.add("<p class=\"error\">The walk stops early: ");
        page.text(walk.error);
        page.add("</p>\n");
    }
    // The controls start hidden and the script shows them, so a page read without scripts has the
    // full table and no controls that do nothing.
    page.add("<div id=\"controls\" hidden>\n<label for=\"q\">Search names and descriptions</label>\n"
             "<input type=\"search\" id=\"q\" autocomplete=\"off\" spellcheck=\"false\">\n"
             "<label for=\"sensor\">Sensor</label>\n<select id=\"sensor\">\n"
             "<option value=\"\" data-id=\"\">All sensors</option>\n");
    for (const SensorFacts &sensor : sensors) {
        page.add("<option value=\"");
        page.text(sensor.sensor);
        page.add("\" data-id=\"" + std::to_string(sensor.sensorId) + "\">");
        page.text(sensor.sensor);
        page.add("</option>\n");
    }
    page.add("</select>\n<output id=\"shown\" aria-live=\"polite\"></output>\n</div>\n");
    // Column order matters beyond this table: the script searches cells 0 and 3 (name and
    // description), and the style labels cells by position on narrow screens.
    page.add("<div class=\"scroll\">\n<table id=\"products\">\n<thead><tr><th scope=\"col\">Name</th>"
             "<th scope=\"col\">Units</th><th scope=\"col\">Type</th><th scope=\"col\">Description</th>"
             "<th scope=\"col\">Category</th><th scope=\"col\">Sensors that ask for it</th></tr></thead>\n<tbody>\n");
    for (const Row &row : rows) {
        // The script splits this list on single spaces and looks for the chosen ID as a whole
        // item, so that 1 does not match 10.
        std::string ids;
        for (int32_t id : row.sensorIds)
            ids += (ids.empty() ? "" : " ") + std::to_string(id);
        page.add("<tr data-kind=\"" + std::string(row.isTemplate ? "template" : "name") + "\" data-sensors=\"" + ids +
                 "\">");
        cell(page, row.name, " class=\"name\"");
        cell(page, orEmpty(row.record->units));
        cell(page, orEmpty(row.record->dataType));
        // Put together by hand rather than with cell, because the problems stand as paragraphs
        // inside the description cell; the search reads the cell's whole text and so finds them
        // too.
        page.add("<td>");
        page.text(row.description);
        for (const PairProblem &problem : row.problems) {
            page.add("<p class=\"problem\">CF problem ");
            page.text(problem.problem.name);
            page.add(": ");
            page.text(problem.problem.text);
            // Says which names have the problem only when some do not: 2 of 9 names are listed, 9
            // of 9 are not. A problem known only from a finding has no names and gets no such
            // clause.
            if (row.isTemplate && !problem.names.empty() && problem.names.size() < row.namesUnder)
                page.text(" (" + joined(problem.names, ", ") + " only)");
            if (!problem.where.empty())
                page.text(" [" + problem.where + "]");
            page.add("</p>");
        }
        page.add("</td>");
        cell(page, orEmpty(row.record->category));
        cell(page, joined(row.sensors, ", "));
        page.add("</tr>\n");
    }
    page.add("</tbody>\n</table>\n</div>\n</section>\n");
}

std::string formatted(const char *format, double value) {
    // format must take exactly one double. snprintf cuts off what does not fit, but "%.6g" needs
    // far less than 64 bytes: 0.0001234567 gives "0.000123457".
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

void writeSensor(Page &page, const SensorFacts &sensor) {
    std::string id = "sensor-" + idOf(sensor.sensor);
    page.add("<section id=\"" + id + "\" aria-labelledby=\"" + id + "-title\">\n<h3 id=\"" + id + "-title\">");
    page.text(sensor.sensor);
    page.add("</h3>\n");
    if (!sensor.error.empty()) {
        page.add("<p class=\"error\">");
        page.text(sensor.error);
        page.add("</p>\n");
    }
    const SensorBands &bands = sensor.bands;
    page.add("<p>Band file <code>");
    page.text(bands.file);
    page.add("</code>: " + std::to_string(bands.total) + " bands, " + std::to_string(bands.reflective) +
             " reflective (" + std::to_string(bands.visible) + " visible), " + std::to_string(bands.emissive) +
             " emissive; " + std::to_string(sensor.names.size()) + " names to ask for.</p>\n");
    const BandArray *fwave = bands.array("fwave"), *fobar = bands.array("Fobar");
    if (fwave != nullptr && fobar != nullptr) {
        std::vector<float> wavelengths(fwave->values.begin(), fwave->values.end()),
            irradiance(fobar->values.begin(), fobar->values.end());
        // The shorter length, so that the chart is not told of values that one array lacks: 16
        // wavelengths and 14 irradiances give 14.
        int32_t total = static_cast<int32_t>(std::min(wavelengths.size(), irradiance.size()));
        page.add("<figure>\n");
        // Goes in through add, unescaped, because the chart is markup itself; sensorBandChart has
        // to escape the sensor's name.
        page.add(sensorBandChart(sensor.sensor, bands.reflective, bands.emissive, total, wavelengths.data(),
                                 irradiance.data(), false));
        page.add("</figure>\n");
    }
    if (bands.total > 0) {
        page.add("<div class=\"scroll\">\n<table class=\"bands\">\n<caption>Bands of ");
        page.text(sensor.sensor);
        page.add("</caption>\n<thead><tr><th scope=\"col\">Band</th><th scope=\"col\">Class</th>");
        // Pointers to the shown arrays in the order of the head, so that the body writes its cells
        // under the same columns; they point into bands.arrays, which does not change meanwhile.
        std::vector<const BandArray *> columns;
        for (const BandArray &array : bands.arrays)
            if (array.name != "Bindx") {
                columns.push_back(&array);
                page.add("<th scope=\"col\">");
                page.text(array.name);
                page.add("</th>");
            }
        page.add("</tr></thead>\n<tbody>\n");
        // Bands count from 0 in the arrays and from 1 on the page. The reflective ones come first:
        // with 3 reflective of 5, rows 1 to 3 are reflective, 4 and 5 emissive.
        for (int32_t band = 0; band < bands.total; ++band) {
            page.add("<tr>");
            cell(page, std::to_string(band + 1), " class=\"number\"");
            cell(page, band < bands.reflective ? "reflective" : "emissive");
            for (const BandArray *array : columns) {
                // An array shorter than the band count shows 0 in its last rows rather than being
                // read past its end.
                double value = static_cast<size_t>(band) < array->values.size() ? array->values[band] : 0;
                // Integer arrays are written in full: "%.6g" would show 1234567 as 1.23457e+06.
                cell(page, array->integer ? std::to_string(static_cast<int64_t>(value)) : formatted("%.6g", value),
                     " class=\"number\"");
            }
            page.add("</tr>\n");
        }
        page.add("</tbody>\n</table>\n</div>\n");
    }
    page.add("<div class=\"scroll\">\n<table class=\"aliases\">\n<caption>Aliases ");
    page.text(sensor.sensor);
    page.add(" sees</caption>\n<thead><tr><th scope=\"col\">Alias</th><th scope=\"col\">Full name</th>"
             "<th scope=\"col\">Prefix</th><th scope=\"col\">Suffix</th><th scope=\"col\">File</th></tr></thead>\n"
             "<tbody>\n");
    for (const AliasFact &alias : sensor.aliases) {
        page.add("<tr>");
        cell(page, alias.alias, " class=\"name\"");
        cell(page, alias.fullName, " class=\"name\"");
        cell(page, alias.prefix);
        cell(page, alias.suffix);
        cell(page, alias.file);
        page.add("</tr>\n");
    }
    page.add("</tbody>\n</table>\n</div>\n</section>\n");
}

void writeKeywords(Page &page, const KeywordFacts &keywords) {
    page.add("<section id=\"keywords\" aria-labelledby=\"keywords-title\">\n<h2 id=\"keywords-title\">Keyword "
             "suites</h2>\n");
    // A missing file and an error are tested separately, and neither ends the section: the suites
    // that were read still follow.
    if (!keywords.fileFound)
        page.add("<p>The data root has no keyword file.</p>\n");
    if (!keywords.error.empty()) {
        page.add("<p class=\"error\">");
        page.text(keywords.error);
        page.add("</p>\n");
    }
    for (const KeywordSuite &suite : keywords.suites) {
        page.add("<h3>");
        page.text(suite.name);
        page.add("</h3>\n");
        if (suite.keywords.empty()) {
            page.add("<p>No keyword.</p>\n");
            continue;
        }
        page.add("<ul class=\"keywords\">\n");
        for (const std::string &keyword : suite.keywords) {
            page.add("<li>");
            page.text(keyword);
            page.add("</li>\n");
        }
        page.add("</ul>\n");
    }
    page.add("</section>\n");
}

// The check's findings but those placed beside their pairs (placed: one
// flag per finding, or empty when none is).
void writeFindings(Page &page, const CheckFacts &check, const std::vector<bool> &placed) {
    page.add("<section id=\"findings\" aria-labelledby=\"findings-title\">\n<h2 id=\"findings-title\">Check "
             "findings</h2>\n");
    if (!check.error.empty()) {
        page.add("<p class=\"error\">The data root cannot be checked: ");
        page.text(check.error);
        page.add("</p>\n");
    }
    const std::vector<CheckFinding> &findings = check.findings;
    size_t errors = 0, warnings = 0;
    // The comma joins two additions, each of a bool worth 0 or 1. A finding of another severity
    // counts in neither sum but can still get a row.
    for (const CheckFinding &finding : findings)
        errors += finding.severity == "error", warnings += finding.severity == "warning";
    // placed is empty when the data root could not be opened, as no catalogue was written; beside
    // is then 0 and every finding is listed.
    size_t beside = static_cast<size_t>(std::count(placed.begin(), placed.end(), true));
    page.add("<p>" + std::to_string(errors) + (errors == 1 ? " error, " : " errors, ") + std::to_string(warnings) +
             (warnings == 1 ? " warning" : " warnings") + ", as <code>zoracat check</code> reports them" +
             (beside == 0 ? std::string()
                          : "; " + std::to_string(beside) + (beside == 1 ? " CF finding is" : " CF findings are") +
                                " shown beside " + (beside == 1 ? "its pair" : "their pairs") + " in the catalogue") +
             ".</p>\n");
    if (findings.size() > beside) {
        page.add("<div class=\"scroll\">\n<table id=\"findings-table\">\n<thead><tr><th scope=\"col\">File</th>"
                 "<th scope=\"col\">Line</th><th scope=\"col\">Severity</th><th scope=\"col\">Finding</th></tr>"
                 "</thead>\n<tbody>\n");
        for (size_t i = 0; i < findings.size(); ++i) {
            const CheckFinding &finding = findings[i];
            // The size test comes first because placed may be empty.
            if (i < placed.size() && placed[i])
                continue;
            page.add("<tr class=\"" + finding.severity + "\">");
            cell(page, finding.file);
            cell(page, finding.line > 0 ? std::to_string(finding.line) : "", " class=\"number\"");
            cell(page, finding.severity);
            cell(page, finding.message);
            page.add("</tr>\n");
        }
        page.add("</tbody>\n</table>\n</div>\n");
    }
    page.add("</section>\n");
}

// Gathers first, then writes: the whole page is built in memory and goes out, and only then does
// an unreadable part end the run with exitNotFound. A damaged data root thus still gives a report.
int writeReport(Tool &tool, const ReportOptions &options) {
    const std::string &dataRoot = tool.useDataRoot();
    OpenedRoot root(dataRoot);
    Udunits units;
    // Works from the path, not through root, so it does not depend on root having opened.
    CheckFacts check = checkFindings(dataRoot, units.test());
    std::string token = nonce();

    Page page;
    // The policy and the style and script tags must carry the same token: a browser ignores a
    // style or script element whose nonce differs. default-src 'none' refuses other sources, save
    // images given as data.
    page.add("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
             "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
             "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'nonce-" +
             token + "'; script-src 'nonce-" + token + "'; img-src data:; base-uri 'none'; form-action 'none'\">\n"
             "<title>zoracat report: ");
    page.text(dataRoot);
    page.add("</title>\n<style nonce=\"" + token + "\">" + style + "</style>\n</head>\n<body>\n<header>\n"
             "<h1>Data root <code>");
    page.text(dataRoot);
    page.add("</code></h1>\n<p>Made by zoracat ");
    page.text(zoracatVersion());
    page.add(".</p>\n<nav aria-label=\"Sections\"><a href=\"#catalogue\">Catalogue</a><a href=\"#sensors\">Sensors</a>"
             "<a href=\"#keywords\">Keyword suites</a><a href=\"#findings\">Check findings</a></nav>\n</header>\n"
             "<main>\n");

    std::string unread; // the first part of the data root that could not be read
    std::vector<bool> placed; // the findings shown beside their pairs
    if (!root.opened()) {
        page.add("<p class=\"error\">The data root cannot be opened: ");
        page.text(root.openError());
        page.add("</p>\n");
        unread = root.openError();
    } else {
        CatalogueWalk walk = walkCatalogue(root);
        std::vector<SensorFacts> sensors;
        // The sensors share the walk already made. The lambda states a reference as its return
        // type, because without it each call would return a copy of the walk.
        for (int32_t id : sensorsWithBandFile(root))
            sensors.push_back(sensorFacts(root, id, [&walk]() -> const CatalogueWalk & { return walk; },
                                          NameDetail{true, true}));
        KeywordFacts keywords = keywordFacts(root);
        // unread keeps only the first error, in the order walk, sensors, keywords and, further
        // down, the check; the page shows each error in its own section.
        unread = walk.error;
        for (const SensorFacts &sensor : sensors)
            if (unread.empty())
                unread = sensor.error;
        if (unread.empty())
            unread = keywords.error;
        writeCatalogue(page, walk, sensors, check, placed);
        page.add("<section id=\"sensors\" aria-labelledby=\"sensors-title\">\n<h2 id=\"sensors-title\">Sensors</h2>\n"
                 "<p>The sensors with a band file in the data root.</p>\n");
        for (const SensorFacts &sensor : sensors)
            writeSensor(page, sensor);
        page.add("</section>\n");
        writeKeywords(page, keywords);
    }
    if (unread.empty())
        unread = check.error;
    writeFindings(page, check, placed);
    // The script stands at the end of the body, so that the table and controls it looks up already
    // exist when it runs.
    page.add("</main>\n<script nonce=\"" + token + "\">" + script + "</script>\n</body>\n</html>\n");

    if (options.output.empty()) {
        // A failed write is not tested here: finished in main flushes and tests standard output
        // once the command returns.
        std::fwrite(page.html().data(), 1, page.html().size(), stdout);
    } else {
        std::ofstream out(options.output, std::ios::binary);
        out << page.html();
        // close writes out what is still buffered, so the test after it covers a failed open, a
        // failed write and a full disk alike.
        out.close();
        if (!out)
            fail(exitNotFound, "cannot write " + options.output);
    }
    // Comes after the page is out, so that the caller gets both the report and a failing status;
    // main turns the Failure into a message on standard error.
    if (!unread.empty())
        fail(exitNotFound, unread + " (the report shows what could be read, and the findings)");
    return exitOk;
}

} // namespace

void addReportCommands(CLI::App &app, Tool &tool) {
    // Shared because this function returns before the line is parsed: the lambdas' copies keep the
    // options alive until the command has run. tool is held by reference and must outlive the
    // callback; main declares it before app.
    auto options = std::make_shared<ReportOptions>();
    CLI::App *report = describe(app.add_subcommand(
        "report", "Write the data root as one self-contained HTML page: the catalogue with search and a sensor "
                  "selector, each sensor's bands and aliases, the keyword suites and the check findings"));
    report->add_option("-o,--output", options->output, "Write the page to this file (default: standard output)")
        ->check(nonEmpty);
    // Parsing only stores the command, and main runs it afterwards, so a usage error ends the run
    // before any part of the data root is read.
    report->callback([&tool, options] { tool.command = [&tool, options] { return writeReport(tool, *options); }; });
}

} // namespace zoracat_tool
