// zoracat diff OLD_ROOT NEW_ROOT: what an update of a data root changes for
// the runs of each sensor, in text or JSON, with the exit statuses of
// diff(1).  The two roots are opened as two handles; every comparison
// matches by name through hash maps or sorted lists, so the cost grows with
// the size of the roots, not their product (bench/bench_diff.cpp).
#include "commands.h"
#include "rootFacts.h"
#include "units.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>

namespace zoracat_tool {

namespace {

// Status 1 is kept for "the roots differ", so whatever keeps the roots from being compared has to
// end with 2; a script can then tell a real change from a failed run.
constexpr int exitChanges = 1, exitTrouble = 2; // diff(1)'s; 0 is no change

// Filled in by the command line parser and read once the stored command runs. An empty sensors
// list stands for every sensor with a band file in either root.
struct DiffOptions {
    std::string oldRoot, newRoot;
    std::vector<std::string> sensors;
    bool json = false;
};

// ---- what one root says ---------------------------------------------------------

struct Side {
    // One data root and what is read from it. The thread running read() writes root, walk, sensors
    // and keywords, while the check's thread reads path and writes check; as the two write
    // different members, they need no lock. The changes found later point into a Side, so it has
    // to outlive them.
    explicit Side(std::string path) : path(std::move(path)) {}
    std::string path;
    std::optional<OpenedRoot> root; // opened by the thread that reads its facts
    std::optional<CatalogueWalk> walk;
    std::map<int32_t, SensorFacts> sensors;
    KeywordFacts keywords;
    CheckFacts check;

    bool opened() const { return root && root->opened(); }

    // Opens the root and reads the facts of sensorIds (or, when none are
    // given, of every sensor with a band file in it) and its keyword suites.
    void read(const std::vector<int32_t> &sensorIds) {
        // Opened here and not in the constructor, so that the cost of opening falls on the reading
        // thread. A failed opening is not thrown: it stays in root for opened() and unread() to
        // tell.
        root.emplace(path);
        if (!root->opened())
            return;
        readSensors(sensorIds.empty() ? sensorsWithBandFile(*root) : sensorIds);
        keywords = keywordFacts(*root);
    }

    // The facts of each of sensorIds not read yet.
    void readSensors(const std::vector<int32_t> &sensorIds) {
        // The catalogue is walked at the first call and kept in walk, so sensors read in a later
        // call of readSensors share the same walk. The result is a reference into this Side, not a
        // copy.
        auto walked = [this]() -> const CatalogueWalk & {
            if (!walk)
                walk = walkCatalogue(*root);
            return *walk;
        };
        // Sensors already read are skipped, which lets diffRoots call this again with the joint
        // list of both roots: a side that has read 1 and 2 and is given 1, 2, 3 reads only 3.
        for (int32_t id : sensorIds)
            if (sensors.count(id) == 0)
                sensors.emplace(id, sensorFacts(*root, id, walked, NameDetail{false, false}));
    }

    // The first of its facts that could not be read, "" when all could.
    std::string unread() const {
        // A root not yet opened gives "" as well, so the answer means something only after read()
        // has run. An opening error goes before all others, since no facts were read in that case.
        if (!opened())
            return root ? root->openError() : "";
        if (walk && !walk->error.empty())
            return walk->error;
        // The map is ordered by ID, so with several failures the one of the lowest sensor ID is
        // told, whatever order the sensors were read in.
        for (const auto &[id, sensor] : sensors)
            if (!sensor.error.empty())
                return sensor.error;
        return keywords.error;
    }
};

// ---- what changed -------------------------------------------------------------

struct FieldChange {
    const char *field;
    FieldValue before, after;
};

// A name both roots have, whose record or CF problems differ; both pointers are set, as gained and
// lost names have lists of their own. The two records are kept along with the fields so that the
// values in fields stay valid until the output is written.
struct NameChange {
    const AskableName *before, *after;
    Record oldRecord, newRecord; // what fields point into
    std::vector<FieldChange> fields;
    std::vector<CfProblem> problemsAppear, problemsGo; // by problem name
};

struct AliasChange {
    const AliasFact *before, *after; // one of them null for an alias gained or lost
};

struct BandChange {
    int32_t band;       // 1-based, in NEW
    int32_t wavelength; // of that band in NEW
    double before, after;
};

struct ArrayChange {
    const BandArray *before, *after;
    std::vector<BandChange> bands;
    size_t largest = 0;        // index into bands of the largest relative change
    double largestChange = 0;  // |after - before| / |before|; infinity from 0 or to or from NaN
};

struct CountChange {
    const char *count;
    int32_t before, after;
};

// The changes of one sensor. The pointers own nothing: they lead into the two sides' facts, which
// must stay alive and in place until the diff is printed. The compare functions each fill their
// own part from before and after, so these must be set first.
struct SensorDiff {
    const OpenedRoot *oldRoot = nullptr, *newRoot = nullptr;
    const SensorFacts *before = nullptr, *after = nullptr;
    std::vector<const AskableName *> gained, lost;
    std::vector<const AskableName *> matched; // for each of NEW's names, OLD's of that name (or null)
    std::vector<NameChange> changed;
    std::vector<AliasChange> aliases;
    bool bandFileChanged = false;
    std::vector<CountChange> counts;
    std::vector<int32_t> wavelengthsGained, wavelengthsLost;
    std::vector<ArrayChange> arrays;

    // matched does not count, since it is filled for names that did not change too. A list of
    // changes added to this struct has to be added here as well, or diffRoots would drop a sensor
    // that has only such a change.
    bool empty() const {
        return gained.empty() && lost.empty() && changed.empty() && aliases.empty() && !bandFileChanged &&
               counts.empty() && wavelengthsGained.empty() && wavelengthsLost.empty() && arrays.empty();
    }
};

struct SuiteChange {
    const KeywordSuite *before, *after; // one null for a suite gained or lost
    std::vector<std::string> keywordsGained, keywordsLost;
    bool reordered = false; // the same keywords, in another order
};

// The whole result, filled in two stages: sensors and suites while the checks run, newFindings
// after them. Until the second stage is done, empty() can still turn from true to false.
struct RootDiff {
    std::vector<std::string> sensorsCompared;
    std::vector<SensorDiff> sensors; // those with a change
    bool keywordFileAdded = false, keywordFileRemoved = false;
    std::vector<SuiteChange> suites;
    std::vector<const CheckFinding *> newFindings;

    bool empty() const {
        return sensors.empty() && !keywordFileAdded && !keywordFileRemoved && suites.empty() && newFindings.empty();
    }
};

// The items of after that before lacks, by key, in after's order; each key
// once.
template <typename Item, typename Key>
std::vector<const Item *> missingFrom(const std::vector<Item> &before, const std::vector<Item> &after, Key key) {
    // The map holds views, not copies, so key must return a view of text stored in the item
    // itself; a view of a temporary string would dangle at once.
    std::unordered_map<std::string_view, const Item *> known;
    known.reserve(before.size());
    for (const Item &item : before)
        known.emplace(key(item), &item);
    std::vector<const Item *> missing;
    for (const Item &item : after)
        if (known.count(key(item)) == 0)
            missing.push_back(&item);
    return missing;
}

// Looks up each of NEW's names in a map of OLD's, then gathers what no name of NEW met. Records
// are built only where the fingerprints differ, so the costly comparison by field is limited to
// the names that may have changed.
void compareNames(SensorDiff &diff) {
    const std::vector<AskableName> &beforeNames = diff.before->names, &afterNames = diff.after->names;
    std::unordered_map<std::string_view, size_t> before; // name -> its place in OLD's names
    before.reserve(beforeNames.size());
    for (size_t i = 0; i < beforeNames.size(); ++i)
        before.emplace(beforeNames[i].name, i);
    // Marks OLD's names that NEW still has; those left unmarked at the end are the lost ones, in
    // OLD's order.
    std::vector<bool> kept(beforeNames.size());
    // Runs parallel to NEW's names, with null left in place for a gained name; printChangedRecords
    // relies on the equal indices to count the names both roots have.
    diff.matched.assign(afterNames.size(), nullptr);
    const std::vector<RecordField> &fields = recordFields();
    for (size_t j = 0; j < afterNames.size(); ++j) {
        const AskableName &after = afterNames[j];
        auto found = before.find(after.name);
        if (found == before.end()) {
            diff.gained.push_back(&after);
            continue;
        }
        kept[found->second] = true;
        const AskableName &old = beforeNames[found->second];
        diff.matched[j] = &old;
        if (diff.before->fingerprint(old) == diff.after->fingerprint(after))
            continue; // the same record: the same CF problems too
        NameChange change{&old, &after, recordOf(*diff.oldRoot, diff.after->sensorId, old),
                          recordOf(*diff.newRoot, diff.after->sensorId, after), {}, {}, {}};
        // The index i picks the same field in recordFields() and in fieldValue(), so one loop
        // covers all fields, and the changes come out in the order of that table.
        for (size_t i = 0; i < fields.size(); ++i) {
            FieldValue old = fieldValue(*change.oldRecord.get(), i), now = fieldValue(*change.newRecord.get(), i);
            if (!sameValue(old, now))
                change.fields.push_back({fields[i].name, old, now});
        }
        // The CF problems of the changed records only.  A record has each
        // problem once, and few of them.
        std::vector<CfProblem> oldProblems = cfProblems(*change.oldRecord.get()),
                               newProblems = cfProblems(*change.newRecord.get());
        // Problems are matched by name alone: one that stays but whose text differs counts neither
        // as appearing nor as going. The same function serves both directions with its arguments
        // swapped.
        auto without = [](const std::vector<CfProblem> &these, const std::vector<CfProblem> &those) {
            std::vector<CfProblem> missing;
            for (const CfProblem &problem : these)
                if (std::none_of(those.begin(), those.end(),
                                 [&](const CfProblem &other) { return other.name == problem.name; }))
                    missing.push_back(problem);
            return missing;
        };
        change.problemsAppear = without(newProblems, oldProblems);
        change.problemsGo = without(oldProblems, newProblems);
        // Different fingerprints alone are not reported: a record is listed only when a field or a
        // CF problem can be named as the difference. The move carries both records along into the
        // list.
        if (!change.fields.empty() || !change.problemsAppear.empty() || !change.problemsGo.empty())
            diff.changed.push_back(std::move(change));
    }
    for (size_t i = 0; i < beforeNames.size(); ++i)
        if (!kept[i])
            diff.lost.push_back(&beforeNames[i]);
}

void compareAliases(SensorDiff &diff) {
    // Both lists are sorted by alias name: one merge.
    const std::vector<AliasFact> &before = diff.before->aliases, &after = diff.after->aliases;
    // With OLD's aliases a, c and NEW's b, c: a is less than b, so it is lost; b is less than c,
    // so it is gained; then c meets c and the two are compared. Lists in another order than that
    // of operator< would give false gains and losses.
    size_t i = 0, j = 0;
    while (i < before.size() || j < after.size()) {
        // Once NEW's list is used up, the loop condition guarantees that OLD has an entry left, so
        // before[i++] is in range; the same holds the other way round in the next branch.
        if (j == after.size() || (i < before.size() && before[i].alias < after[j].alias)) {
            diff.aliases.push_back({&before[i++], nullptr});
        } else if (i == before.size() || after[j].alias < before[i].alias) {
            diff.aliases.push_back({nullptr, &after[j++]});
        } else {
            // The same alias name in both roots. A move to another alias file counts as a change
            // even if the alias means the same as before.
            const AliasFact &old = before[i++], &now = after[j++];
            if (old.fullName != now.fullName || old.prefix != now.prefix || old.suffix != now.suffix ||
                old.file != now.file)
                diff.aliases.push_back({&old, &now});
        }
    }
}

// How far after is from before, relative to before: infinity where before
// is 0 or either is not a number.
double relativeChange(double before, double after) {
    if (std::isnan(before) || std::isnan(after) || before == 0)
        return std::numeric_limits<double>::infinity();
    return std::fabs(after - before) / std::fabs(before);
}

// NaN is unequal to itself under ==, so without the second test a band that is NaN in both roots
// would be reported as changed in each run.
bool sameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Takes its argument by value because it sorts it: the caller's order is the band order and must
// not change. An empty list counts as distinct.
bool distinct(std::vector<int32_t> values) {
    std::sort(values.begin(), values.end());
    return std::adjacent_find(values.begin(), values.end()) == values.end();
}

// Compares the band files in steps: the file itself, the band counts, the set of wavelengths, then
// the values of each array that both files have, band by band.
void compareBands(SensorDiff &diff) {
    const SensorBands &before = diff.before->bands, &after = diff.after->bands;
    diff.bandFileChanged = before.file != after.file;
    // Also the way out when neither root has a band file. Nothing after this point is then filled,
    // so a file that is added or removed is reported by its name only.
    if (before.file.empty() || after.file.empty())
        return; // a band file added or removed: the names say what it changes
    for (auto [name, old, now] : {std::tuple{"Nbands", before.reflective, after.reflective},
                                  std::tuple{"NbandsVIS", before.visible, after.visible},
                                  std::tuple{"NbandsIR", before.emissive, after.emissive}})
        if (old != now)
            diff.counts.push_back({name, old, now});
    // std::set_difference needs sorted input, which the sets provide. They also drop repeats: a
    // wavelength that OLD lists twice and NEW once is neither gained nor lost.
    std::set<int32_t> oldWaves(before.wavelengths.begin(), before.wavelengths.end()),
        newWaves(after.wavelengths.begin(), after.wavelengths.end());
    // With 412, 443 in OLD and 412, 490 in NEW, 490 is gained here and 443 is lost below.
    std::set_difference(newWaves.begin(), newWaves.end(), oldWaves.begin(), oldWaves.end(),
                        std::back_inserter(diff.wavelengthsGained));
    std::set_difference(oldWaves.begin(), oldWaves.end(), newWaves.begin(), newWaves.end(),
                        std::back_inserter(diff.wavelengthsLost));

    // Bands are matched by wavelength where each file's are distinct (a band
    // added in the middle moves no other), else by position.
    std::vector<std::pair<size_t, size_t>> matched; // (band in OLD, band in NEW), 0-based
    // With 412, 443, 555 in OLD and 412, 443, 490, 555 in NEW the pairs are (0,0), (1,1) and
    // (2,3): 555 is compared with 555 although it moved, and 490 has no partner. A repeated
    // wavelength in either file would make the partner ambiguous, hence the test of both.
    if (distinct(before.wavelengths) && distinct(after.wavelengths)) {
        std::unordered_map<int32_t, size_t> oldBand;
        for (size_t i = 0; i < before.wavelengths.size(); ++i)
            oldBand.emplace(before.wavelengths[i], i);
        for (size_t j = 0; j < after.wavelengths.size(); ++j)
            if (auto found = oldBand.find(after.wavelengths[j]); found != oldBand.end())
                matched.emplace_back(found->second, j);
    } else {
        // By position, bands past the end of the shorter list have no partner and are not
        // compared.
        for (size_t k = 0; k < std::min(before.wavelengths.size(), after.wavelengths.size()); ++k)
            matched.emplace_back(k, k);
    }
    for (const BandArray &now : after.arrays) {
        // The wavelengths are said above; "Bindx" is each band's position,
        // which every band added or removed before it moves.
        if (now.name == "iwave" || now.name == "Bindx")
            continue;
        const BandArray *old = before.array(now.name);
        if (old == nullptr)
            continue;
        ArrayChange change{old, &now, {}, 0, 0};
        for (auto [i, j] : matched) {
            // The pairs come from the wavelengths, and an array may hold fewer values than there
            // are wavelengths, so both indices are tested before use. Equal values leave no entry.
            if (i >= old->values.size() || j >= now.values.size() || sameNumber(old->values[i], now.values[j]))
                continue;
            double relative = relativeChange(old->values[i], now.values[j]);
            // The first changed band is taken whatever its size, so largest is valid as soon as
            // bands is not empty. The strict comparison keeps the earlier band on a tie, so after
            // a first infinite change no later one replaces it. The index is taken before the push
            // below and is thus that of the band being added.
            if (change.bands.empty() || relative > change.largestChange) {
                change.largest = change.bands.size();
                change.largestChange = relative;
            }
            // Band numbers shown to the user count from 1, while the matched pairs count from 0.
            // Number and wavelength are those of NEW, also where the band had another place in
            // OLD.
            change.bands.push_back({static_cast<int32_t>(j + 1), after.wavelengths[j], old->values[i], now.values[j]});
        }
        if (!change.bands.empty())
            diff.arrays.push_back(std::move(change));
    }
}

// Suites are matched by name and appended in three groups: lost, gained, then changed. The first
// two come from the same helper with its arguments swapped, and a null side tells the printers
// which group an entry belongs to.
void compareSuites(const KeywordFacts &before, const KeywordFacts &after, RootDiff &diff) {
    diff.keywordFileAdded = !before.fileFound && after.fileFound;
    diff.keywordFileRemoved = before.fileFound && !after.fileFound;
    auto byName = [](const KeywordSuite &suite) { return std::string_view(suite.name); };
    for (const KeywordSuite *lost : missingFrom(after.suites, before.suites, byName))
        diff.suites.push_back({lost, nullptr, {}, {}});
    for (const KeywordSuite *gained : missingFrom(before.suites, after.suites, byName))
        diff.suites.push_back({nullptr, gained, {}, {}});
    std::unordered_map<std::string, const KeywordSuite *> old;
    for (const KeywordSuite &suite : before.suites)
        old.emplace(suite.name, &suite);
    for (const KeywordSuite &now : after.suites) {
        auto found = old.find(now.name);
        // The comparison of the two lists includes their order, so a suite with the same keywords
        // rearranged goes on to the steps below.
        if (found == old.end() || found->second->keywords == now.keywords)
            continue;
        SuiteChange change{found->second, &now, {}, {}};
        // Keywords as a multiset: one "A" gained when NEW has it twice and OLD once.
        std::multiset<std::string> oldKeywords(found->second->keywords.begin(), found->second->keywords.end()),
            newKeywords(now.keywords.begin(), now.keywords.end());
        // Each keyword of NEW uses up one equal keyword of OLD, and what finds none left is
        // gained. With A, B in OLD and A, A, C in NEW, the first A is matched, the second A and C
        // are gained, and the loop after this one finds B lost. Erasing by iterator matters:
        // erasing by value would remove all copies at once.
        for (const std::string &keyword : now.keywords)
            if (auto at = oldKeywords.find(keyword); at != oldKeywords.end())
                oldKeywords.erase(at);
            else
                change.keywordsGained.push_back(keyword);
        for (const std::string &keyword : found->second->keywords)
            if (auto at = newKeywords.find(keyword); at != newKeywords.end())
                newKeywords.erase(at);
            else
                change.keywordsLost.push_back(keyword);
        // The two lists are known to differ here, so with nothing gained and nothing lost only the
        // order can be different.
        change.reordered = change.keywordsGained.empty() && change.keywordsLost.empty();
        diff.suites.push_back(std::move(change));
    }
}

// Findings of NEW that OLD lacks, matched by file and message (every edit
// moves lines, so lines are not compared): a finding OLD has twice matches
// two of NEW.
std::vector<const CheckFinding *> newFindings(const std::vector<CheckFinding> &before,
                                              const std::vector<CheckFinding> &after) {
    // Counts how often OLD has each pair of file and message, and each match in NEW uses one up.
    // With a finding twice in OLD and three times in NEW, the first two in NEW's order are taken
    // as known and the third is new.
    std::map<std::pair<std::string, std::string>, size_t> known;
    for (const CheckFinding &finding : before)
        known[{finding.file, finding.message}]++;
    std::vector<const CheckFinding *> found;
    for (const CheckFinding &finding : after) {
        auto at = known.find({finding.file, finding.message});
        if (at != known.end() && at->second > 0)
            at->second--;
        else
            found.push_back(&finding);
    }
    return found;
}

// findings without the CF findings whose problem diff already says appears
// for a changed name of that pair (a gained name's, or a pair no sensor
// compared asks for, stay).
std::vector<const CheckFinding *> withoutListedCfProblems(std::vector<const CheckFinding *> findings,
                                                          const RootDiff &diff) {
    // The views point into diff and stay valid because only the list of findings is altered here.
    // The sensors in diff must be complete before this runs, or a problem would be told both with
    // its record and as a new finding.
    std::set<std::pair<std::string_view, std::string_view>> listed; // (pair, problem name)
    for (const SensorDiff &sensor : diff.sensors)
        for (const NameChange &change : sensor.changed)
            for (const CfProblem &problem : change.problemsAppear)
                listed.emplace(change.after->templateName, problem.name);
    findings.erase(std::remove_if(findings.begin(), findings.end(),
                                  [&listed](const CheckFinding *finding) {
                                      // A finding for which the library gives no problem name is
                                      // not about a CF problem and stays. The others are matched
                                      // by product and problem, without regard to the sensor, as
                                      // the finding itself is looked up by nothing else.
                                      const char *problem = zoracat_cf_problem_name(finding->cfProblem);
                                      return problem != nullptr && listed.count({finding->product, problem}) > 0;
                                  }),
                   findings.end());
    return findings;
}

// ---- the text output ------------------------------------------------------------

std::string numberText(double value, bool integer) {
    // Integer arrays travel as double like the others and are cast back, so that they print
    // without a fraction or an exponent.
    if (integer)
        return std::to_string(static_cast<int64_t>(value));
    char text[32];
    // Without a format, to_chars writes the shortest digits that read back as the same float. The
    // cast matters: 0.1 read as float and widened to double would otherwise print as
    // 0.10000000149011612. The text has no terminating null, so the string is built from the end
    // pointer.
    auto result = std::to_chars(text, text + sizeof text, static_cast<float>(value)); // the file's floats
    return std::string(text, result.ptr);
}

std::string joined(const std::vector<std::string> &items, const char *separator = ", ") {
    std::string text;
    for (size_t i = 0; i < items.size(); ++i)
        text += (i ? separator : "") + items[i];
    return text;
}

// Sorts its own copy, so the text runs upwards whatever order the names or bands were found in.
std::string numbersText(std::vector<int32_t> numbers) {
    std::sort(numbers.begin(), numbers.end());
    std::vector<std::string> texts;
    for (int32_t number : numbers)
        texts.push_back(std::to_string(number));
    return joined(texts);
}

// The list must not be empty, since both iterators are dereferenced. 412, 443, 865 gives
// "412..865", and a single number stands alone.
std::string spanText(const std::vector<int32_t> &numbers) {
    auto [lowest, highest] = std::minmax_element(numbers.begin(), numbers.end());
    return *lowest == *highest ? std::to_string(*lowest) : std::to_string(*lowest) + ".." + std::to_string(*highest);
}

// One line of a section, indented, into out.
void line(std::string &out, const std::string &text) {
    out += "  ";
    out += printable(text);
    out += '\n';
}

// The names gained and lost: plain names in one line each way, the names
// of a wavelength-numbered template compactly ("Rrs_<wave>: 412..865
// gained 531"), with the span of the template's numbers in NEW (in OLD when
// NEW has none).
void printNames(const SensorDiff &diff, std::string &out) {
    std::vector<std::string> plainGained, plainLost;
    std::vector<std::string_view> templates; // in order of appearance
    struct Numbers {
        std::vector<int32_t> gained, lost, inNew, inOld;
    };
    std::unordered_map<std::string_view, Numbers> numbers;
    // One loop serves both directions: each tuple names the list to read, the place for its plain
    // names and the side it counts for.
    for (auto [list, plain, isGained] : {std::tuple{&diff.gained, &plainGained, true},
                                         std::tuple{&diff.lost, &plainLost, false}})
        for (const AskableName *name : *list) {
            // A negative wavelength marks a name that comes from no numbered template.
            if (name->wavelength < 0) {
                plain->push_back(name->name);
                continue;
            }
            // A template is noted only at its first name, so it gets one line even if it has both
            // gained and lost numbers. Templates with gained names come before those that only
            // lost some.
            auto [entry, added] = numbers.try_emplace(name->templateName);
            if (added)
                templates.push_back(name->templateName);
            (isGained ? entry->second.gained : entry->second.lost).push_back(name->wavelength);
        }
    if (!plainGained.empty())
        line(out, "names gained: " + joined(plainGained));
    if (!plainLost.empty())
        line(out, "names lost: " + joined(plainLost));
    if (templates.empty())
        return;
    // The numbers each of those templates has in a root.
    for (auto [sensor, inRoot] : {std::pair{diff.after, &Numbers::inNew}, std::pair{diff.before, &Numbers::inOld}})
        for (const AskableName &askable : sensor->names)
            if (askable.wavelength >= 0)
                if (auto entry = numbers.find(askable.templateName); entry != numbers.end())
                    (entry->second.*inRoot).push_back(askable.wavelength);
    for (std::string_view name : templates) {
        const Numbers &of = numbers[name];
        // At least one of the two lists is filled: a gained name of the template is among NEW's
        // names and a lost one among OLD's, and the loops above collected the numbers of both.
        std::string text = std::string(name) + ": " + spanText(of.inNew.empty() ? of.inOld : of.inNew);
        // No numbers in OLD means that the template itself is new, so its names are counted and
        // not listed; the next branch is the mirror case for a template that is gone.
        if (of.inOld.empty())
            text += " gained (all " + std::to_string(of.gained.size()) + ")";
        else if (of.inNew.empty())
            text += " lost (all " + std::to_string(of.lost.size()) + ")";
        else
            text += (of.gained.empty() ? "" : " gained " + numbersText(of.gained)) +
                    (of.gained.empty() || of.lost.empty() ? "" : ";") +
                    (of.lost.empty() ? "" : " lost " + numbersText(of.lost));
        line(out, text);
    }
}

// The changed records, a change shared by several names of one
// wavelength-numbered template said once ("Rrs_<wave> at 412..865: ...").
void printChangedRecords(const SensorDiff &diff, std::string &out) {
    // One statement and the names it holds for. wavelengths stays empty for a plain name, and that
    // is how the output loop tells the two kinds apart.
    struct Said {
        std::string subject; // the name, or the template
        std::string change;
        std::vector<int32_t> wavelengths;
        std::string firstName; // the first name it is said of
    };
    std::vector<Said> said;
    // Leads from subject and change text to a place in said. The vector keeps the order of first
    // appearance, which the map would lose, and an index stays valid when the vector grows.
    std::map<std::pair<std::string, std::string>, size_t> sayings;
    // If Rrs_412 and Rrs_443 have the same field changed from the same old to the same new value,
    // both give one subject and one text: the first call creates the entry and the second only
    // adds 443. The texts must be equal to the letter for this to work.
    auto add = [&](const AskableName &name, std::string change) {
        bool numbered = name.wavelength >= 0;
        std::string subject = numbered ? name.templateName : name.name;
        // said.size() is the index the new entry will have, so the push has to follow at once. The
        // key holds its own copy of the text, which leaves change free to be moved into the entry.
        auto [at, added] = sayings.emplace(std::make_pair(subject, change), said.size());
        if (added)
            said.push_back({subject, std::move(change), {}, name.name});
        if (numbered)
            said[at->second].wavelengths.push_back(name.wavelength);
    };
    for (const NameChange &change : diff.changed) {
        for (const FieldChange &field : change.fields)
            add(*change.after, std::string(field.field) + " " + shownValue(field.before) + " -> " +
                                   shownValue(field.after));
        for (const CfProblem &problem : change.problemsAppear)
            add(*change.after, "CF problem appears: " + problem.name + " (" + problem.text + ")");
        for (const CfProblem &problem : change.problemsGo)
            add(*change.after, "CF problem goes: " + problem.name);
    }
    // How many of a template's names both roots have, to tell "all of
    // them" apart: for the templates said of more than one name.
    std::unordered_map<std::string_view, size_t> common;
    // The keys are views of the subjects in said, which must therefore not grow or be altered from
    // here on.
    for (const Said &saying : said)
        if (saying.wavelengths.size() > 1)
            common.emplace(saying.subject, 0);
    if (!common.empty())
        for (size_t j = 0; j < diff.after->names.size(); ++j) {
            const AskableName &name = diff.after->names[j];
            if (name.wavelength >= 0 && diff.matched[j] != nullptr)
                if (auto count = common.find(name.templateName); count != common.end())
                    count->second++;
        }
    for (const Said &saying : said) {
        if (saying.wavelengths.empty()) {
            line(out, saying.subject + ": " + saying.change);
        } else if (saying.wavelengths.size() == 1) {
            line(out, saying.firstName + ": " + saying.change); // one name of the template: its full name
        } else {
            // A span would claim too much if only some names changed, so it is used only when the
            // count equals that of the template's names in both roots. With 5 such names, a change
            // of all 5 reads "at 412..865", while a change of 2 lists both numbers.
            bool all = saying.wavelengths.size() == common[saying.subject];
            line(out, saying.subject + " at " + (all ? spanText(saying.wavelengths) : numbersText(saying.wavelengths)) +
                 ": " + saying.change);
        }
    }
}

std::string aliasTarget(const AliasFact &alias) { return alias.alias + " -> " + alias.fullName; }

// A null side tells an alias gained or lost. For a changed alias only the parts that differ are
// named, with the alias files in parentheses at the end.
void printAliases(const SensorDiff &diff, std::string &out) {
    for (const AliasChange &change : diff.aliases) {
        if (change.before == nullptr) {
            line(out, "alias gained: " + aliasTarget(*change.after) + " (" + change.after->file + ")");
        } else if (change.after == nullptr) {
            line(out, "alias lost: " + aliasTarget(*change.before) + " (" + change.before->file + ")");
        } else {
            const AliasFact &old = *change.before, &now = *change.after;
            std::vector<std::string> parts;
            if (old.fullName != now.fullName)
                parts.push_back(old.fullName + " -> " + now.fullName);
            if (old.prefix != now.prefix)
                parts.push_back("prefix " + quotedText(old.prefix) + " -> " + quotedText(now.prefix));
            if (old.suffix != now.suffix)
                parts.push_back("suffix " + quotedText(old.suffix) + " -> " + quotedText(now.suffix));
            // When only the file differs, parts is empty and the line carries nothing but the move
            // from one file to the other, so that the change is not shown without a reason.
            std::string files = old.file == now.file ? now.file : old.file + " -> " + now.file;
            line(out, "alias " + now.alias + ": " + (parts.empty() ? "" : joined(parts, "; ") + " ") + "(" + files + ")");
        }
    }
}

std::string bandText(const BandChange &band) {
    return "band " + std::to_string(band.band) + " (" + std::to_string(band.wavelength) + " nm)";
}

// Writes what compareBands found, each part only if it has something to say. For a band file added
// or removed, the file's line is the only one, as the other lists were left empty.
void printBands(const SensorDiff &diff, std::string &out) {
    const SensorBands &before = diff.before->bands, &after = diff.after->bands;
    if (diff.bandFileChanged) {
        if (before.file.empty())
            line(out, "band file added: " + after.file);
        else if (after.file.empty())
            line(out, "band file removed: " + before.file);
        else
            line(out, "band file: " + before.file + " -> " + after.file);
    }
    for (const CountChange &count : diff.counts)
        line(out, std::string(count.count) + " " + std::to_string(count.before) + " -> " + std::to_string(count.after));
    if (!diff.wavelengthsGained.empty() || !diff.wavelengthsLost.empty())
        line(out, "wavelengths" + (diff.wavelengthsGained.empty() ? "" : " gained " + numbersText(diff.wavelengthsGained)) +
             (diff.wavelengthsGained.empty() || diff.wavelengthsLost.empty() ? "" : ";") +
             (diff.wavelengthsLost.empty() ? "" : " lost " + numbersText(diff.wavelengthsLost)));
    // Limits the text only: with 11 changed bands it names 8 and adds "and 3 more", while the JSON
    // output has all of them.
    const size_t listed = 8; // bands named before "and N more"
    for (const ArrayChange &change : diff.arrays) {
        std::vector<std::string> bands;
        for (size_t i = 0; i < change.bands.size() && i < listed; ++i)
            bands.push_back(std::to_string(change.bands[i].band) + " (" + std::to_string(change.bands[i].wavelength) +
                            " nm)");
        if (change.bands.size() > listed)
            bands.push_back("and " + std::to_string(change.bands.size() - listed) + " more");
        // The index is always valid, because compareBands keeps an array only when at least one of
        // its bands changed. The largest change may lie in a band that the list above cut off.
        const BandChange &largest = change.bands[change.largest];
        bool integer = change.after->integer;
        std::string values = numberText(largest.before, integer) + " -> " + numberText(largest.after, integer);
        std::string text = change.after->name + ": " + (change.bands.size() == 1 ? "band " : "bands ") + joined(bands) +
                           " changed; largest ";
        // An infinite change, from 0 or from or to NaN, has no percentage, so only the band and
        // its two values are given. A finite one is multiplied by 100: 0.25 becomes "25%".
        if (std::isinf(change.largestChange)) {
            text += "change at " + bandText(largest) + ": " + values;
        } else {
            char percent[32];
            std::snprintf(percent, sizeof percent, "%.3g%%", change.largestChange * 100);
            text += "relative change " + std::string(percent) + " at " + bandText(largest) + ": " + values;
        }
        line(out, text);
    }
}

// Returns before the heading when there is nothing to put under it, so an unchanged keyword file
// leaves no trace in the output.
void printSuites(const RootDiff &diff, std::string &out) {
    if (!diff.keywordFileAdded && !diff.keywordFileRemoved && diff.suites.empty())
        return;
    out += "keyword suites:\n";
    if (diff.keywordFileAdded || diff.keywordFileRemoved)
        line(out, std::string("keyword file ") + (diff.keywordFileAdded ? "added" : "removed"));
    for (const SuiteChange &change : diff.suites) {
        if (change.before == nullptr) {
            line(out, "suite gained: " + change.after->name + " (" + std::to_string(change.after->keywords.size()) +
                 (change.after->keywords.size() == 1 ? " keyword)" : " keywords)"));
        } else if (change.after == nullptr) {
            line(out, "suite lost: " + change.before->name);
        } else if (change.reordered) {
            // A reordering has empty gained and lost lists, so without this branch the line would
            // end after the suite's name.
            line(out, "suite " + change.after->name + ": keywords reordered");
        } else {
            auto quotedList = [](const std::vector<std::string> &keywords) {
                std::vector<std::string> texts;
                for (const std::string &keyword : keywords)
                    texts.push_back(quotedText(keyword));
                return joined(texts);
            };
            line(out, "suite " + change.after->name + ":" +
                 (change.keywordsGained.empty() ? "" : " gained " + quotedList(change.keywordsGained)) +
                 (change.keywordsGained.empty() || change.keywordsLost.empty() ? "" : ";") +
                 (change.keywordsLost.empty() ? "" : " lost " + quotedList(change.keywordsLost)));
        }
    }
}

std::string findingText(const CheckFinding &finding) {
    return finding.file + (finding.line > 0 ? ":" + std::to_string(finding.line) : "") + ": " + finding.severity +
           ": " + finding.message;
}

// The text of every change but the new findings.
std::string changesText(const RootDiff &diff) {
    std::string out;
    for (const SensorDiff &sensor : diff.sensors) {
        out += printable(sensor.after->sensor) + ":\n";
        printNames(sensor, out);
        printChangedRecords(sensor, out);
        printAliases(sensor, out);
        printBands(sensor, out);
    }
    printSuites(diff, out);
    return out;
}

// Kept apart from changesText because the findings are known only once both checks have ended,
// when the rest of the text may long be built.
std::string newFindingsText(const RootDiff &diff) {
    std::string out;
    if (!diff.newFindings.empty()) {
        out += "new findings:\n";
        for (const CheckFinding *finding : diff.newFindings)
            line(out, findingText(*finding));
    }
    return out;
}

// ---- the JSON output ------------------------------------------------------------

void writeValue(Json &json, const FieldValue &value) {
    // The kind says which member holds the value, so a JSON reader gets a number for a numeric
    // field and a string only for text.
    switch (value.kind) {
    case FieldKind::text: json.text(value.text); break;
    case FieldKind::integer: json.number(value.integer); break;
    case FieldKind::real: json.number(value.real); break;
    }
}

void writeTexts(Json &json, const std::vector<std::string> &texts) {
    json.writer().StartArray();
    for (const std::string &text : texts)
        json.text(text);
    json.writer().EndArray();
}

// As zoracat cdl --json writes a variable's problems.
void writeProblems(Json &json, const std::vector<CfProblem> &problems) {
    json.writer().StartArray();
    for (const CfProblem &problem : problems) {
        json.writer().StartObject();
        // The comma operator runs its left side first, so the key is always written before its
        // value. The pairs of this kind throughout the JSON output depend on that order.
        json.key("problem"), json.text(problem.name);
        json.key("finding"), json.text(problem.text);
        json.writer().EndObject();
    }
    json.writer().EndArray();
}

void writeNames(Json &json, const std::vector<const AskableName *> &names) {
    json.writer().StartArray();
    for (const AskableName *name : names)
        json.text(name->name);
    json.writer().EndArray();
}

void writeAlias(Json &json, const AliasFact *alias) {
    if (alias == nullptr) {
        json.writer().Null();
        return;
    }
    json.writer().StartObject();
    json.key("alias"), json.text(alias->alias);
    json.key("fullName"), json.text(alias->fullName);
    json.key("prefix"), json.text(alias->prefix);
    json.key("suffix"), json.text(alias->suffix);
    json.key("file"), json.text(alias->file);
    json.writer().EndObject();
}

void writeBandValue(Json &json, double value, bool integer) {
    // Makes the same two conversions as numberText, so text and JSON start from the same integer
    // or float value.
    if (integer)
        json.number(static_cast<int64_t>(value));
    else
        json.number(static_cast<float>(value));
}

// An empty name means that the root has no band file for the sensor, which JSON readers see as
// null and not as an empty string.
void writeFile(Json &json, const std::string &file) {
    if (file.empty())
        json.writer().Null();
    else
        json.text(file);
}

// Writes each section even if it is empty, unlike the text output: a reader finds the same keys
// for every sensor and need not test whether they exist.
void writeSensor(Json &json, const SensorDiff &diff) {
    json.writer().StartObject();
    json.key("sensor"), json.text(diff.after->sensor);
    json.key("sensorId"), json.number(diff.after->sensorId);
    json.key("names");
    json.writer().StartObject();
    json.key("gained"), writeNames(json, diff.gained);
    json.key("lost"), writeNames(json, diff.lost);
    json.writer().EndObject();
    json.key("records");
    json.writer().StartArray();
    for (const NameChange &change : diff.changed) {
        json.writer().StartObject();
        json.key("name"), json.text(change.after->name);
        json.key("fields");
        json.writer().StartArray();
        for (const FieldChange &field : change.fields) {
            json.writer().StartObject();
            json.key("field"), json.text(field.field);
            json.key("old"), writeValue(json, field.before);
            json.key("new"), writeValue(json, field.after);
            json.writer().EndObject();
        }
        json.writer().EndArray();
        json.key("cfProblems");
        json.writer().StartObject();
        json.key("appear"), writeProblems(json, change.problemsAppear);
        json.key("go"), writeProblems(json, change.problemsGo);
        json.writer().EndObject();
        json.writer().EndObject();
    }
    json.writer().EndArray();
    json.key("aliases");
    json.writer().StartObject();
    json.key("gained");
    json.writer().StartArray();
    // The merged list of aliases is passed through three times, once for each group, with the null
    // side as the test; within a group the order by alias name is kept.
    for (const AliasChange &change : diff.aliases)
        if (change.before == nullptr)
            writeAlias(json, change.after);
    json.writer().EndArray();
    json.key("lost");
    json.writer().StartArray();
    for (const AliasChange &change : diff.aliases)
        if (change.after == nullptr)
            writeAlias(json, change.before);
    json.writer().EndArray();
    json.key("changed");
    json.writer().StartArray();
    for (const AliasChange &change : diff.aliases) {
        if (change.before == nullptr || change.after == nullptr)
            continue;
        json.writer().StartObject();
        json.key("old"), writeAlias(json, change.before);
        json.key("new"), writeAlias(json, change.after);
        json.writer().EndObject();
    }
    json.writer().EndArray();
    json.writer().EndObject();
    json.key("bands");
    json.writer().StartObject();
    json.key("file");
    json.writer().StartObject();
    json.key("old"), writeFile(json, diff.before->bands.file);
    json.key("new"), writeFile(json, diff.after->bands.file);
    json.writer().EndObject();
    json.key("counts");
    json.writer().StartArray();
    for (const CountChange &count : diff.counts) {
        json.writer().StartObject();
        json.key("count"), json.text(count.count);
        json.key("old"), json.number(count.before);
        json.key("new"), json.number(count.after);
        json.writer().EndObject();
    }
    json.writer().EndArray();
    json.key("wavelengths");
    json.writer().StartObject();
    for (auto [key, list] : {std::pair{"gained", &diff.wavelengthsGained}, std::pair{"lost", &diff.wavelengthsLost}}) {
        json.key(key);
        json.writer().StartArray();
        for (int32_t wavelength : *list)
            json.number(wavelength);
        json.writer().EndArray();
    }
    json.writer().EndObject();
    json.key("arrays");
    json.writer().StartArray();
    for (const ArrayChange &change : diff.arrays) {
        json.writer().StartObject();
        json.key("array"), json.text(change.after->name);
        json.key("bands");
        json.writer().StartArray();
        for (const BandChange &band : change.bands) {
            json.writer().StartObject();
            json.key("band"), json.number(band.band);
            json.key("wavelength"), json.number(band.wavelength);
            json.key("old"), writeBandValue(json, band.before, change.after->integer);
            json.key("new"), writeBandValue(json, band.after, change.after->integer);
            json.writer().EndObject();
        }
        json.writer().EndArray();
        json.key("largestRelativeChange"), json.number(change.largestChange); // infinity as null
        // Gives the 1-based band number, as in the list above, and not the index that the change
        // stores.
        json.key("largestAtBand"), json.number(change.bands[change.largest].band);
        json.writer().EndObject();
    }
    json.writer().EndArray();
    json.writer().EndObject();
    json.writer().EndObject();
}

void writeSuite(Json &json, const KeywordSuite &suite) {
    json.writer().StartObject();
    json.key("suite"), json.text(suite.name);
    json.key("keywords"), writeTexts(json, suite.keywords);
    json.writer().EndObject();
}

// Must run after newFindings has been filled, since both the list at the end and the "changed"
// flag near the top depend on it. The object is built as a whole and printed only by the last
// call.
void printJson(const RootDiff &diff, const DiffOptions &options) {
    Json json;
    json.writer().StartObject();
    json.key("old"), json.text(options.oldRoot);
    json.key("new"), json.text(options.newRoot);
    json.key("changed"), json.flag(!diff.empty());
    json.key("sensorsCompared"), writeTexts(json, diff.sensorsCompared);
    json.key("sensors");
    json.writer().StartArray();
    for (const SensorDiff &sensor : diff.sensors)
        writeSensor(json, sensor);
    json.writer().EndArray();
    json.key("keywordSuites");
    json.writer().StartObject();
    json.key("gained");
    json.writer().StartArray();
    // The null sides separate the groups as for the aliases. Gained and lost suites are written
    // with all their keywords, a changed one only with its differences.
    for (const SuiteChange &change : diff.suites)
        if (change.before == nullptr)
            writeSuite(json, *change.after);
    json.writer().EndArray();
    json.key("lost");
    json.writer().StartArray();
    for (const SuiteChange &change : diff.suites)
        if (change.after == nullptr)
            writeSuite(json, *change.before);
    json.writer().EndArray();
    json.key("changed");
    json.writer().StartArray();
    for (const SuiteChange &change : diff.suites) {
        if (change.before == nullptr || change.after == nullptr)
            continue;
        json.writer().StartObject();
        json.key("suite"), json.text(change.after->name);
        json.key("gained"), writeTexts(json, change.keywordsGained);
        json.key("lost"), writeTexts(json, change.keywordsLost);
        json.key("reordered"), json.flag(change.reordered);
        json.writer().EndObject();
    }
    json.writer().EndArray();
    json.writer().EndObject();
    json.key("newFindings");
    json.writer().StartArray();
    for (const CheckFinding *finding : diff.newFindings) {
        json.writer().StartObject();
        json.key("file"), json.text(finding->file);
        json.key("line"), json.number(static_cast<int64_t>(finding->line));
        json.key("severity"), json.text(finding->severity);
        json.key("message"), json.text(finding->message);
        json.writer().EndObject();
    }
    json.writer().EndArray();
    json.writer().EndObject();
    json.print();
}

// ---- the command ----------------------------------------------------------------

// Work on a thread of its own, from construction on; join() waits for it
// and throws again what it threw.  Destruction waits too.
class Job {
public:
    // An exception that leaves a thread's function would end the process, so it is caught and kept
    // for join(). The thread holds this, so a Job must stay where it was made; the deleted copy
    // operations also keep it from being moved.
    explicit Job(std::function<void()> work)
        : thread_([this, work = std::move(work)] {
              try {
                  work();
              } catch (...) {
                  failure_ = std::current_exception();
              }
          }) {}
    Job(const Job &) = delete;
    Job &operator=(const Job &) = delete;
    // Destroying a std::thread that is still joinable ends the process, so the wait is needed when
    // an exception leaves the scope before join(). A failure not yet fetched is dropped here, as a
    // destructor must not throw.
    ~Job() {
        if (thread_.joinable())
            thread_.join();
    }
    void join() {
        // After the first call the thread is no longer joinable and a later call passes straight
        // on. The exchange clears the failure too, so it is thrown once and not again.
        if (thread_.joinable())
            thread_.join();
        if (failure_)
            std::rethrow_exception(std::exchange(failure_, nullptr));
    }

private:
    std::exception_ptr failure_; // before thread_, which may set it at once
    std::thread thread_;
};

// A root that cannot be read as a whole: what failed (why) and the check's
// findings, on standard error.
int trouble(const std::string &label, const Side &side, const std::string &why) {
    std::fprintf(stderr, "zoracat: cannot compare: %s: %s\n", printable(label).c_str(), printable(why).c_str());
    for (const CheckFinding &finding : side.check.findings)
        std::fprintf(stderr, "zoracat: %s: %s\n", printable(label).c_str(), printable(findingText(finding)).c_str());
    return exitTrouble;
}

// What stays the same in every run: the two roots are read at once, each
// root's facts on one thread and its check on another (the longest part),
// and the changes are found and written out while the checks still run;
// only the new findings wait for them.
int diffRoots(Tool &tool, const DiffOptions &options) {
    if (!tool.dataRootOption.empty())
        fail(exitUsage, "diff compares the two data roots it is given: --data-root does not apply");
    std::vector<int32_t> sensorIds;
    for (const std::string &sensor : options.sensors)
        sensorIds.push_back(resolveSensor(sensor));
    // A sensor given once by name and once by ID resolves to the same number; sorting and removing
    // repeats makes sure it is compared and printed once.
    std::sort(sensorIds.begin(), sensorIds.end());
    sensorIds.erase(std::unique(sensorIds.begin(), sensorIds.end()), sensorIds.end());

    Side before(options.oldRoot), after(options.newRoot);
    const std::pair<const std::string *, Side *> sides[] = {{&options.oldRoot, &before}, {&options.newRoot, &after}};
    // Declared after the sides and before the jobs on purpose: locals are destroyed in reverse
    // order, so on an early exit the jobs wait for their threads first, while the sides and the
    // units test they use still exist.
    Udunits units; // one for both checks: its calls take turns
    Job checkBefore([&] { before.check = checkFindings(before.path, units.test()); });
    Job checkAfter([&] { after.check = checkFindings(after.path, units.test()); });
    // Has to be called before anything reads a side's check. It may be called only once per run on
    // each path, though a second call would do no harm, and it throws again what a check threw.
    auto checked = [&] {
        checkBefore.join();
        checkAfter.join();
    };
    {
        // The inner scope ends with both reads done, so from here on the facts belong to this
        // thread alone and may be read, or extended by readSensors, without a lock.
        Job readBefore([&] { before.read(sensorIds); });
        Job readAfter([&] { after.read(sensorIds); });
        readBefore.join();
        readAfter.join();
    }
    // OLD is looked at first, so if neither root can be opened the message is about OLD. The wait
    // before trouble() is there for the findings it prints.
    for (auto [label, side] : sides)
        if (!side->opened()) {
            checked();
            return trouble(*label, *side, side->unread());
        }
    // Without --sensor each side has read only the sensors with a band file of its own. If OLD has
    // 1, 2 and NEW has 2, 3, both need 1, 2, 3: OLD then reads 3 and NEW reads 1. Otherwise the
    // lookups by at() below would throw for a sensor that only one side has read.
    if (sensorIds.empty()) {
        // Every sensor with a band file in either root, read in both.
        std::set<int32_t> withBands;
        for (auto [label, side] : sides)
            for (const auto &[id, facts] : side->sensors)
                withBands.insert(id);
        sensorIds.assign(withBands.begin(), withBands.end());
        before.readSensors(sensorIds);
        after.readSensors(sensorIds);
    }
    // Comes after the second round of reading, so that an error in a sensor read only there is
    // caught too. No comparison starts with incomplete facts, which would show up as names lost.
    for (auto [label, side] : sides)
        if (std::string why = side->unread(); !why.empty()) {
            checked();
            return trouble(*label, *side, why);
        }

    // Holds pointers into before and after, whose facts must not change from here on; only their
    // check members are still being written by the other threads.
    RootDiff diff;
    for (int32_t id : sensorIds) {
        SensorDiff sensor;
        sensor.oldRoot = &*before.root;
        sensor.newRoot = &*after.root;
        // Map entries keep their address, so these pointers stay good for the life of the two
        // sides.
        sensor.before = &before.sensors.at(id);
        sensor.after = &after.sensors.at(id);
        diff.sensorsCompared.push_back(sensor.after->sensor);
        compareNames(sensor);
        compareAliases(sensor);
        compareBands(sensor);
        if (!sensor.empty())
            diff.sensors.push_back(std::move(sensor));
    }
    compareSuites(before.keywords, after.keywords, diff);
    // The text can be built now, while the checks run, because it leaves out the new findings. The
    // JSON cannot, as its "changed" flag depends on them.
    std::string text = options.json ? "" : changesText(diff);

    checked();
    // A check that failed leads to trouble() before anything is printed, so the finished text is
    // dropped and no half result reaches standard output.
    for (auto [label, side] : sides)
        if (!side->check.error.empty())
            return trouble(*label, *side, side->check.error);
    diff.newFindings = withoutListedCfProblems(newFindings(before.check.findings, after.check.findings), diff);
    if (options.json) {
        printJson(diff, options);
    } else {
        text += newFindingsText(diff);
        std::fwrite(text.data(), 1, text.size(), stdout);
    }
    // New findings count as changes: a root whose sensors and suites are all equal still gives 1
    // if its check finds something that OLD's did not.
    return diff.empty() ? exitOk : exitChanges;
}

} // namespace

void addDiffCommands(CLI::App &app, Tool &tool) {
    // Held by shared pointer because the parser writes to the options and the command reads them
    // after this function has returned; the callback and the stored command each keep a share.
    auto options = std::make_shared<DiffOptions>();
    CLI::App *diff = app.add_subcommand(
        "diff", "Say what an update of a data root changes for the runs of each sensor: names gained and lost, "
                "changed records, aliases, band characteristics, keyword suites, new check findings");
    diff->footer("Exit status, as diff(1): 0 no change, 1 changes, 2 trouble (a data root that cannot be read, "
                 "with its findings; a usage error).");
    diff->add_option("OLD_ROOT", options->oldRoot, "The data root before the update")->required()->check(nonEmpty);
    diff->add_option("NEW_ROOT", options->newRoot, "The data root after it")->required()->check(nonEmpty);
    // Each --sensor takes exactly one value, so it does not swallow the root paths that may follow
    // it, and the TakeAll policy gathers the values of repeated options in one list.
    diff->add_option("--sensor", options->sensors,
                     "Compare this sensor (name or ID; repeat for more) instead of every sensor with a band file "
                     "in either root")
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->check(nonEmpty);
    diff->add_flag("--json", options->json, "Print one JSON object with every change");
    // Parsing only stores the command; the comparison itself starts when the tool runs it.
    diff->callback([&tool, options] { tool.command = [&tool, options] { return diffRoots(tool, *options); }; });
}

} // namespace zoracat_tool
