// Alias files ("product_alias.json"): reading one file into its alias
// entries, and what is wrong with a file that is not in the alias form.
//
// The form: one JSON object (RapidJSON's default syntax: no comments, no
// trailing commas, no byte-order mark; a NUL byte ends the text).  Each
// member is one entry: the member's name is the alias name, its value an
// object holding at least the strings "name", "prefix" and "suffix" (first
// occurrence of each, other members ignored).  Every string is taken up to
// its first NUL, so an escaped \u0000 cuts it.
//
// Nothing here prints, exits or keeps state: the alias loader in
// productAlias.cpp and the checker report the problems in their own ways.
#pragma once

#include "rules/dataFile.h"
#include "zoracat.h"

#include <cstddef>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zoracat {

// The alias files' map: alias name to entry, compared byte for byte.
using AliasMap = std::map<std::string, ProductAlias>;

// The name of every alias file.
inline constexpr const char *aliasFileBaseName = "product_alias.json";

// The alias files of a sensor, relative to the data root, in the order they
// are read (each later one replacing entries of the same alias name): the
// shared "common/" + fileName, then, for a sensor of the registry, its
// sensor directory's and, when it has a subsensor, the subsensor
// directory's.  A sensor ID outside the registry gets the shared file only.
std::vector<std::string> aliasFilesOfSensor(int32_t sensorId, const std::string &fileName = aliasFileBaseName);

// The members of an entry that are read, in the order they are taken.
inline constexpr const char *entryMemberNames[] = {"name", "prefix", "suffix"};

// One well-formed entry.
struct AliasEntry {
    std::string aliasName;
    ProductAlias alias;
    std::size_t line = 0;                   // 1-based line of the alias name when lines were counted, else 0
    std::vector<std::string> unreadMembers; // members that are none of entryMemberNames, or repeat one
};

// One thing wrong with a file.  The first four kinds concern the whole
// file, which then yields no entries; the others one entry, which alone is
// left out.
struct AliasFileProblem {
    enum class Kind {
        CannotOpen,        // the file cannot be read: fileStatus and reason say why
        Syntax,            // not valid JSON (an empty file included): parseError at line, column
        TooDeep,           // values nested deeper than maxAliasNesting, at line, column
        NotAnObject,       // the top-level value is not an object
        EntryNotAnObject,  // the entry aliasName's value is not an object
        MemberMissing,     // the entry aliasName lacks member
        MemberNotAString,  // the entry aliasName holds something other than a string under member
    };
    Kind kind = Kind::Syntax;
    std::string aliasName;   // entry problems
    std::string member;      // "name", "prefix" or "suffix"
    std::string parseError;  // Syntax: the parser's description
    DataFile::Status fileStatus = DataFile::Status::ok; // CannotOpen: absent, or why it cannot be read
    std::string reason;      // CannotOpen: the real reason ("No such file or directory", "Is a directory", ...)
    std::size_t offset = 0;  // Syntax, TooDeep: byte offset in the file
    std::size_t line = 0;    // Syntax, TooDeep: 1-based line and column (bytes) of offset;
    std::size_t column = 0;  //   entry problems: the line of the alias name when lines were
                             //   counted, else 0 (column 0)
    std::vector<std::string> unreadMembers; // entry problems: as for AliasEntry
};

// Whether the problem leaves the whole file out.
bool isWholeFileProblem(const AliasFileProblem &problem);

// A one-line English description, such as
//   line 3, column 7: Missing a comma or '}' after an object member.
//   entry "chl": "prefix" is not a string
// Alias names are quoted with JSON escapes, so control characters cannot
// break the line.
std::string describeAliasFileProblem(const AliasFileProblem &problem);

// The deepest nesting of objects and arrays that a file may hold.  The
// alias form needs two levels; the limit keeps a hostile file from
// exhausting the stack of the recursive parser.
constexpr unsigned maxAliasNesting = 100;

struct AliasFileContents {
    std::vector<AliasEntry> entries;         // the well-formed entries, in file order
    std::vector<AliasFileProblem> problems;  // in file order; a whole-file problem stands alone
};

// Whether a read counts the lines on which the entries stand: a checker
// wants them, the alias loader does not (counting reads the file again).
enum class EntryLines { notCounted, counted };

// Reads the alias file at path (an expanded path) through the data-file
// reader (a regular file within its limit, never blocking), then parses the
// text.  A name that occurs twice gives two entries, in file order.  A file
// that cannot be read gives one CannotOpen problem with its reason.
AliasFileContents readAliasFile(const std::string &path, EntryLines entryLines = EntryLines::notCounted);

// The alias file at path as the alias loaders take it: none, skipped like a
// missing file, when it fails the read test (access R_OK) or has gone by
// the time it is read; otherwise readAliasFile's contents, so that a file
// that passes the test but is no regular file or is too large is reported.
std::optional<AliasFileContents> readReadableAliasFile(const std::string &path);

// Why the alias loaders skip the file at path although it is there: the
// reason it fails their read test ("Permission denied"); none when it is
// absent (ENOENT) or passes the test.
std::optional<std::string> aliasFileReadTestFailure(const std::string &path);

// The one line said of an alias file that is there but cannot be read for
// reason (fails the read test, or passes it and cannot be read all the same:
// a directory, a FIFO, too large), which the alias loaders skip as if it
// were absent.
std::string unreadableAliasFileMessage(const std::string &reason);

// The same over the text of a file, parsed from memory (rapidjson's
// MemoryStream): the text's end, like a NUL byte in it, ends the JSON text.
AliasFileContents readAliasText(std::string_view text, EntryLines entryLines = EntryLines::notCounted);

// The same over the whole of a stream (read to its end first).
AliasFileContents readAliasStream(std::istream &in, EntryLines entryLines = EntryLines::notCounted);

// What a lookup through an alias gives: the pair found, with the alias's
// prefix and suffix in place of the pair's.  Exhausted storage ends the
// process or throws (as the record functions do); a throw leaves record
// holding any of its old or new texts, each a valid one.
void applyAliasNames(productInfo_str &record, const ProductAlias &alias);

// Adds the entries to map in order; an entry replaces one of the same alias
// name whole, so a later entry wins even with an empty prefix or suffix.
// Nothing is removed.
void applyAliasEntries(const std::vector<AliasEntry> &entries, AliasMap &map);

} // namespace zoracat
