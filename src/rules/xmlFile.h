// Loading an XML data file (the catalogue, the keyword file) into a pugixml
// document: read through the data-file reader (a regular file within the
// limit, never blocking), then parsed from that buffer with pugixml's
// default options (parse_default) and its encoding detection
// (encoding_auto), exactly as pugixml's own file loader would parse it.
// Either the parser copies the bytes (loadXmlFile: the text stays for a
// reader that looks at it) or parses them in place (loadXmlFileInPlace: one
// copy of a big file in memory, not two, only the lines kept, and a smaller
// tree: an element's leading text is kept in the element).
#pragma once

#include "rules/dataFile.h"
#include "rules/textPosition.h"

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

// Loads path into doc as loadXmlFile does, with the same outcome and parse,
// but parsed in place in bytes (replacing what they held): the document's
// names and texts then point into bytes, which must stay unchanged and
// outlive the document (or its next load), and which hold no longer the
// file's text.  The tree is smaller: a text that is an element's first
// content is the element's value (parse_embed_pcdata), not a node.  Its
// elements, their attributes, offsets and child_value(), and every other
// node are those of loadXmlFile's tree, so that a reader that finds children
// by name and takes texts by child_value() reads the same from either.
// lines receives the lines of the parse's offsets, counted before the bytes
// are overwritten: the file's lines when its bytes were parsed as they are,
// else those of the empty text (see offsetText).
//
// The parser is given the bytes with a terminating zero byte after them,
// as its copying load gives its copy, so that every status and offset is
// the same.  A file in another encoding is converted by the parser from its
// own copy; since its conversion may depend on that added byte, such a file
// is read again and parsed as loadXmlFile parses it.
XmlFileLoad loadXmlFileInPlace(pugi::xml_document &doc, const std::string &path, std::string &bytes,
                               CountedLines &lines);

} // namespace zoracat
