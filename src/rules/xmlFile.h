// Loading an XML data file (the catalogue, the keyword file) into a pugixml
// document: read through the data-file reader (a regular file within the
// limit, never blocking), then parsed from that buffer with pugixml's
// default options (parse_default) and its encoding detection
// (encoding_auto), exactly as pugixml's own file loader would parse it.
#pragma once

#include "rules/dataFile.h"

#include <pugixml.hpp>

#include <string>
#include <string_view>

namespace zoracat {

// Whether the parser first converted the text it was given from another
// encoding (UTF-16, UTF-32, or Latin-1 by its declaration) to UTF-8: the
// parse's offsets (its nodes' offset_debug() and a failure's offset) then
// count bytes of that converted copy and give no line of the file.
inline bool parserConvertedText(const pugi::xml_parse_result &parse) {
    return parse.encoding != pugi::encoding_utf8;
}

// The text whose bytes a parse's offsets count, for their lines: text itself,
// or empty for a text the parser converted.  In an empty text every offset
// past the start has an unknown line (0).
inline std::string_view offsetText(const pugi::xml_parse_result &parse, std::string_view text) {
    return parserConvertedText(parse) ? std::string_view() : text;
}

struct XmlFileLoad {
    DataFile::Status fileStatus = DataFile::Status::absent; // ok: the file was read, parse tells the rest
    int fileError = 0;                                      // as DataFile::error()
    std::string fileReason;                                 // as DataFile::reason()
    pugi::xml_parse_result parse;                           // the parse of the text (file read only)

    bool ok() const { return fileStatus == DataFile::Status::ok && parse; }

    // Why the load failed, for the reason part of a message: pugixml's
    // description where it is true (a missing file gives "File was not
    // found", a file that does not parse the parser's text), otherwise the
    // real reason the file could not be read ("Permission denied", "Is a
    // directory", "Is a FIFO, not a regular file", ...).
    std::string description() const;
};

// Loads path into doc (replacing what it held).  When text is given, it
// receives what the offsets of the parse count (see offsetText): the file's
// bytes when they were parsed as they are, else nothing.
XmlFileLoad loadXmlFile(pugi::xml_document &doc, const std::string &path, std::string *text = nullptr);

} // namespace zoracat
