// The alias file reader on arbitrary bytes: read as a stream the way the
// loader reads product_alias.json, then the entries applied to a map.  A
// second, independent parse of the same bytes (in memory, iteratively, so
// that no nesting can exhaust the stack) says what the reader should have
// found.
#include "rules/aliasFile.h"
#include "fuzz_support.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The alias form's reading of a JSON string: up to its first NUL.
std::string cutAtNul(const rapidjson::Value &string) { return std::string(string.GetString()); }

bool isEntryString(const rapidjson::Value &entry, const char *member) {
    auto found = entry.FindMember(member);
    return found != entry.MemberEnd() && found->value.IsString();
}

// The entries a file of this text holds, as the alias form describes them,
// or false when the text is not valid JSON.
bool expectedEntries(const std::string &text, rapidjson::Document &doc) {
    // A NUL byte ends the text, as it does for the stream reader.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str());
    return !doc.HasParseError();
}

// The deepest nesting of objects and arrays, counted without recursion.
unsigned nestingDepth(const rapidjson::Value &top) {
    std::vector<std::pair<const rapidjson::Value *, unsigned>> pending{{&top, 1}};
    unsigned deepest = 0;
    while (!pending.empty()) {
        auto [value, depth] = pending.back();
        pending.pop_back();
        if (value->IsObject()) {
            deepest = std::max(deepest, depth);
            for (const auto &member : value->GetObject())
                pending.push_back({&member.value, depth + 1});
        } else if (value->IsArray()) {
            deepest = std::max(deepest, depth);
            for (const auto &element : value->GetArray())
                pending.push_back({&element, depth + 1});
        }
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string bytes(fuzzsupport::asText(data, size));
    std::istringstream stream(bytes);
    zoracat::AliasFileContents contents = zoracat::readAliasStream(stream);

    for (const zoracat::AliasFileProblem &problem : contents.problems) {
        std::string description = zoracat::describeAliasFileProblem(problem);
        FUZZ_CHECK(!description.empty());
        for (char c : description) // one line, whatever the file holds
            FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f);
        if (problem.kind == zoracat::AliasFileProblem::Kind::Syntax)
            FUZZ_CHECK(problem.offset <= size && problem.line >= 1);
    }
    const bool wholeFileLeftOut = !contents.problems.empty() && zoracat::isWholeFileProblem(contents.problems[0]);
    if (wholeFileLeftOut)
        FUZZ_CHECK(contents.problems.size() == 1 && contents.entries.empty());
    for (const zoracat::AliasEntry &entry : contents.entries)
        for (const std::string *text : {&entry.aliasName, &entry.alias.name, &entry.alias.prefix, &entry.alias.suffix})
            FUZZ_CHECK(text->find('\0') == std::string::npos);

    rapidjson::Document expected;
    if (!expectedEntries(bytes, expected)) {
        FUZZ_CHECK(wholeFileLeftOut);
    } else if (nestingDepth(expected) > zoracat::maxAliasNesting) {
        FUZZ_CHECK(wholeFileLeftOut && contents.problems[0].kind == zoracat::AliasFileProblem::Kind::TooDeep);
    } else if (!expected.IsObject()) {
        FUZZ_CHECK(wholeFileLeftOut && contents.problems[0].kind == zoracat::AliasFileProblem::Kind::NotAnObject);
    } else {
        // Every member is either an entry or an entry's problem, in file order.
        FUZZ_CHECK(!wholeFileLeftOut);
        FUZZ_CHECK(contents.entries.size() + contents.problems.size() == expected.MemberCount());
        size_t next = 0;
        for (const auto &member : expected.GetObject()) {
            const rapidjson::Value &entry = member.value;
            if (!entry.IsObject() || !isEntryString(entry, "name") || !isEntryString(entry, "prefix") ||
                !isEntryString(entry, "suffix"))
                continue;
            FUZZ_CHECK(next < contents.entries.size());
            const zoracat::AliasEntry &read = contents.entries[next++];
            FUZZ_CHECK(read.aliasName == cutAtNul(member.name));
            FUZZ_CHECK(read.alias.name == cutAtNul(entry["name"]));
            FUZZ_CHECK(read.alias.prefix == cutAtNul(entry["prefix"]));
            FUZZ_CHECK(read.alias.suffix == cutAtNul(entry["suffix"]));
        }
        FUZZ_CHECK(next == contents.entries.size());
    }

    // Applied to a map, the last entry of a name wins.
    zoracat::AliasMap map;
    zoracat::applyAliasEntries(contents.entries, map);
    for (const zoracat::AliasEntry &entry : contents.entries) {
        auto found = map.find(entry.aliasName);
        FUZZ_CHECK(found != map.end());
    }
    if (!contents.entries.empty()) {
        const zoracat::AliasEntry &last = contents.entries.back();
        const ProductAlias &stored = map.at(last.aliasName);
        FUZZ_CHECK(stored.name == last.alias.name && stored.prefix == last.alias.prefix &&
                   stored.suffix == last.alias.suffix);
    }
    return 0;
}
