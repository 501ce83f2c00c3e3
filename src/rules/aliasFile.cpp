// Alias files: JSON into alias entries (see aliasFile.h).
#include "rules/aliasFile.h"

#include "rules/productRecord.h"
#include "rules/textEscape.h"
#include "rules/textPosition.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <istream>
#include <iterator>
#include <unistd.h>

namespace zoracat {

namespace {

// RapidJSON's base allocator for alias files: the C heap's, except that
// storage that cannot be had throws std::bad_alloc.  RapidJSON does not
// check what its allocator returns (it would write through the null
// pointer); a throw unwinds it, its buffers released by their owners, to
// the caller (the handle interface makes it ZORACAT_ERROR_MEMORY).
class ThrowingAllocator {
public:
    [[maybe_unused]] static const bool kNeedFree = true; // RapidJSON's allocator concept
    void *Malloc(size_t size) {
        if (size == 0)
            return nullptr;
        return checked(std::malloc(size));
    }
    void *Realloc(void *original, size_t, size_t newSize) {
        if (newSize == 0) {
            std::free(original);
            return nullptr;
        }
        return checked(std::realloc(original, newSize));
    }
    static void Free(void *block) { std::free(block); }
    bool operator==(const ThrowingAllocator &) const { return true; }
    bool operator!=(const ThrowingAllocator &) const { return false; }

private:
    static void *checked(void *block) {
        if (block == nullptr)
            throw std::bad_alloc();
        return block;
    }
};

using Document = rapidjson::GenericDocument<rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<ThrowingAllocator>,
                                            ThrowingAllocator>;
using Value = Document::ValueType;
using Reader = rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>, ThrowingAllocator>;

// Passes the parser's events on to the document, refusing to open a level
// deeper than maxAliasNesting.  The parser is the default recursive one, so
// its stack use grows with the nesting.  On the way it notes where each
// member name of the top-level object ends, for the entries' lines.
class NestingLimit {
public:
    NestingLimit(Document &doc, rapidjson::MemoryStream &in, std::vector<std::size_t> &entryOffsets)
        : doc_(doc), in_(in), entryOffsets_(entryOffsets) {}

    bool tooDeep() const { return tooDeep_; }

    bool Null() { return doc_.Null(); }
    bool Bool(bool b) { return doc_.Bool(b); }
    bool Int(int i) { return doc_.Int(i); }
    bool Uint(unsigned i) { return doc_.Uint(i); }
    bool Int64(int64_t i) { return doc_.Int64(i); }
    bool Uint64(uint64_t i) { return doc_.Uint64(i); }
    bool Double(double d) { return doc_.Double(d); }
    bool RawNumber(const char *text, rapidjson::SizeType length, bool copy) {
        return doc_.RawNumber(text, length, copy);
    }
    bool String(const char *text, rapidjson::SizeType length, bool copy) { return doc_.String(text, length, copy); }
    bool Key(const char *text, rapidjson::SizeType length, bool copy) {
        if (depth_ == 1)
            entryOffsets_.push_back(in_.Tell()); // just past the name's closing quote
        return doc_.Key(text, length, copy);
    }
    bool StartObject() { return open() && doc_.StartObject(); }
    bool EndObject(rapidjson::SizeType members) { return close() && doc_.EndObject(members); }
    bool StartArray() { return open() && doc_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) { return close() && doc_.EndArray(elements); }

private:
    bool open() {
        tooDeep_ = ++depth_ > maxAliasNesting;
        return !tooDeep_;
    }
    bool close() {
        --depth_;
        return true;
    }

    Document &doc_;
    rapidjson::MemoryStream &in_;
    std::vector<std::size_t> &entryOffsets_;
    unsigned depth_ = 0;
    bool tooDeep_ = false;
};

// Parses a whole text into a document with the default parse flags, for
// the document's Populate.  The text's end reads as a NUL byte, as a NUL
// byte inside it does: either ends the JSON text.
struct TextParse {
    rapidjson::MemoryStream &in;
    rapidjson::ParseResult result;
    bool tooDeep = false;
    std::vector<std::size_t> entryOffsets;

    bool operator()(Document &doc) {
        NestingLimit limit(doc, in, entryOffsets);
        Reader reader;
        result = reader.Parse<rapidjson::kParseDefaultFlags>(in, limit);
        tooDeep = limit.tooDeep();
        return !result.IsError();
    }
};

// The lines and columns of byte offsets (in increasing order), in one pass
// over the text.
std::vector<TextPosition> locate(std::string_view text, const std::vector<std::size_t> &offsets) {
    std::vector<TextPosition> positions;
    LineCounter lines;
    for (std::size_t offset : offsets) {
        while (lines.offset() < offset && lines.offset() < text.size())
            lines.add(text[lines.offset()]);
        positions.push_back(lines.position());
    }
    return positions;
}

void locate(std::string_view text, AliasFileProblem &problem) {
    TextPosition position = locate(text, {problem.offset}).front();
    problem.line = position.line;
    problem.column = position.column;
}

// A string of the file as the alias form takes it: up to its first NUL.
std::string textOf(const Value &string) { return std::string(string.GetString()); }

// The three strings of an entry, in the order they are taken.
const struct {
    const char *member;
    std::string ProductAlias::*field;
} entryStrings[] = {{entryMemberNames[0], &ProductAlias::name},
                    {entryMemberNames[1], &ProductAlias::prefix},
                    {entryMemberNames[2], &ProductAlias::suffix}};

// Takes the entry's three strings into alias, or describes the entry's first
// problem in problem.
bool readEntry(const Value &value, ProductAlias &alias, AliasFileProblem &problem) {
    if (!value.IsObject()) {
        problem.kind = AliasFileProblem::Kind::EntryNotAnObject;
        return false;
    }
    for (const auto &string : entryStrings) {
        // FindMember gives the first member of the name, compared with its
        // length, so a key with an escaped NUL inside never matches.
        Value::ConstMemberIterator member = value.FindMember(string.member);
        if (member == value.MemberEnd() || !member->value.IsString()) {
            problem.kind = member == value.MemberEnd() ? AliasFileProblem::Kind::MemberMissing
                                                       : AliasFileProblem::Kind::MemberNotAString;
            problem.member = string.member;
            return false;
        }
        alias.*string.field = textOf(member->value);
    }
    return true;
}

// The members of an entry object that readEntry never takes: names other
// than the three, and every later occurrence of one of them.
std::vector<std::string> unreadMembersOf(const Value &value) {
    std::vector<std::string> unread;
    if (!value.IsObject())
        return unread;
    bool seen[std::size(entryStrings)] = {};
    for (Value::ConstMemberIterator member = value.MemberBegin(); member != value.MemberEnd(); ++member) {
        const std::string name(member->name.GetString(), member->name.GetStringLength());
        std::size_t read = 0;
        while (read < std::size(entryStrings) && name != entryStrings[read].member)
            read++;
        if (read == std::size(entryStrings) || seen[read])
            unread.push_back(name);
        else
            seen[read] = true;
    }
    return unread;
}

AliasFileProblem problemOf(AliasFileProblem::Kind kind) {
    AliasFileProblem problem;
    problem.kind = kind;
    return problem;
}

// Decimal text of a count.  (Formatted here rather than with
// std::to_string, whose inline tables would otherwise be exported from the
// shared library.)
std::string decimal(std::size_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%zu", value);
    return text;
}

} // namespace

bool isWholeFileProblem(const AliasFileProblem &problem) {
    switch (problem.kind) {
    case AliasFileProblem::Kind::CannotOpen:
    case AliasFileProblem::Kind::Syntax:
    case AliasFileProblem::Kind::TooDeep:
    case AliasFileProblem::Kind::NotAnObject:
        return true;
    default:
        return false;
    }
}

std::string describeAliasFileProblem(const AliasFileProblem &problem) {
    auto at = [&] {
        return "line " + decimal(problem.line) + ", column " + decimal(problem.column) + ": ";
    };
    std::string entry = "entry " + quotedText(problem.aliasName) + ": ";
    switch (problem.kind) {
    case AliasFileProblem::Kind::CannotOpen:
        return problem.reason.empty() ? "the file cannot be read" : problem.reason;
    case AliasFileProblem::Kind::Syntax:
        return at() + problem.parseError;
    case AliasFileProblem::Kind::TooDeep:
        return at() + "values nested deeper than " + decimal(maxAliasNesting) + " levels";
    case AliasFileProblem::Kind::NotAnObject:
        return "the top-level value is not an object";
    case AliasFileProblem::Kind::EntryNotAnObject:
        return entry + "the value is not an object";
    case AliasFileProblem::Kind::MemberMissing:
        return entry + quotedText(problem.member) + " is missing";
    case AliasFileProblem::Kind::MemberNotAString:
        return entry + quotedText(problem.member) + " is not a string";
    }
    return "unknown problem";
}

AliasFileContents readAliasText(std::string_view text, EntryLines entryLines) {
    AliasFileContents contents;
    Document doc;
    std::vector<std::size_t> entryOffsets;
    {
        rapidjson::MemoryStream in(text.data(), text.size());
        TextParse parse{in, {}, false, {}};
        doc.Populate(parse);
        entryOffsets = std::move(parse.entryOffsets);
        if (parse.result.IsError()) {
            AliasFileProblem problem =
                problemOf(parse.tooDeep ? AliasFileProblem::Kind::TooDeep : AliasFileProblem::Kind::Syntax);
            if (!parse.tooDeep)
                problem.parseError = rapidjson::GetParseError_En(parse.result.Code());
            // The parser refuses a level after taking its bracket: point at the bracket.
            problem.offset = parse.result.Offset() - (parse.tooDeep ? 1 : 0);
            locate(text, problem);
            contents.problems.push_back(std::move(problem));
            return contents;
        }
    }
    if (!doc.IsObject()) {
        contents.problems.push_back(problemOf(AliasFileProblem::Kind::NotAnObject));
        return contents;
    }
    // The name's last byte (its closing quote) stands on the entry's line.
    std::vector<TextPosition> positions;
    if (entryLines == EntryLines::counted && entryOffsets.size() == doc.MemberCount()) {
        for (std::size_t &offset : entryOffsets)
            offset--;
        positions = locate(text, entryOffsets);
    }
    std::size_t index = 0;
    for (Value::ConstMemberIterator member = doc.MemberBegin(); member != doc.MemberEnd();
         ++member, ++index) {
        AliasEntry entry{textOf(member->name), {}, 0, unreadMembersOf(member->value)};
        if (index < positions.size())
            entry.line = positions[index].line;
        AliasFileProblem problem;
        if (readEntry(member->value, entry.alias, problem)) {
            contents.entries.push_back(std::move(entry));
        } else {
            problem.aliasName = std::move(entry.aliasName);
            problem.line = entry.line;
            problem.unreadMembers = std::move(entry.unreadMembers);
            contents.problems.push_back(std::move(problem));
        }
    }
    return contents;
}

AliasFileContents readAliasStream(std::istream &in, EntryLines entryLines) {
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return readAliasText(text, entryLines);
}

AliasFileContents readAliasFile(const std::string &path, EntryLines entryLines) {
    std::string text;
    DataFile file = readDataFile(path, text);
    if (!file.isOpen()) {
        AliasFileContents contents;
        AliasFileProblem problem = problemOf(AliasFileProblem::Kind::CannotOpen);
        problem.fileStatus = file.status();
        problem.reason = file.reason();
        contents.problems.push_back(std::move(problem));
        return contents;
    }
    return readAliasText(text, entryLines);
}

std::vector<std::string> aliasFilesOfSensor(int32_t sensorId, const std::string &fileName) {
    std::vector<std::string> files{"common/" + fileName};
    const char *sensorDir = sensorId2SensorDir(sensorId);
    if (sensorDir == nullptr)
        return files;
    files.push_back(std::string(sensorDir) + "/" + fileName);
    int32_t subsensorId = sensorId2SubsensorId(sensorId);
    const char *subsensorDir = subsensorId == -1 ? nullptr : subsensorId2SubsensorDir(subsensorId);
    if (subsensorDir != nullptr)
        files.push_back(std::string(sensorDir) + "/" + subsensorDir + "/" + fileName);
    return files;
}

std::optional<AliasFileContents> readReadableAliasFile(const std::string &path) {
    if (access(path.c_str(), R_OK) != 0)
        return std::nullopt;
    AliasFileContents contents = readAliasFile(path);
    const bool goneSinceTheTest = !contents.problems.empty() &&
                                  contents.problems.front().kind == AliasFileProblem::Kind::CannotOpen &&
                                  contents.problems.front().fileStatus == DataFile::Status::absent;
    if (goneSinceTheTest)
        return std::nullopt;
    return contents;
}

std::optional<std::string> aliasFileReadTestFailure(const std::string &path) {
    if (access(path.c_str(), R_OK) == 0)
        return std::nullopt;
    const int failure = errno;
    if (failure == ENOENT)
        return std::nullopt;
    return errorText(failure);
}

std::string unreadableAliasFileMessage(const std::string &reason) {
    return "cannot be read (" + reason + "): the alias loader skips it as if it were absent";
}

void applyAliasNames(productInfo_str &record, const ProductAlias &alias) {
    replaceText(record.prefix, alias.prefix.c_str());
    replaceText(record.suffix, alias.suffix.c_str());
}

void applyAliasEntries(const std::vector<AliasEntry> &entries, AliasMap &map) {
    for (const AliasEntry &entry : entries)
        map[entry.aliasName] = entry.alias;
}

} // namespace zoracat
