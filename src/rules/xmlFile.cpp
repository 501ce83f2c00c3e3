// XML data files through the data-file reader (see xmlFile.h).
#include "rules/xmlFile.h"

namespace zoracat {

std::string XmlFileLoad::description() const {
    if (fileStatus == DataFile::Status::ok)
        return parse.description();
    if (fileStatus == DataFile::Status::absent) {
        pugi::xml_parse_result notFound;
        notFound.status = pugi::status_file_not_found;
        return notFound.description();
    }
    return fileReason;
}

namespace {

// The file's read, in load; false (with load's parse set) when it failed.
bool readInto(XmlFileLoad &load, DataFile &file) {
    load.fileStatus = file.status();
    load.fileError = file.error();
    load.fileReason = file.reason();
    if (!file.isOpen())
        load.parse.status = file.isAbsent() ? pugi::status_file_not_found : pugi::status_io_error;
    return file.isOpen();
}

pugi::xml_parse_result parseCopy(pugi::xml_document &doc, const std::string &bytes,
                                 unsigned options = pugi::parse_default) {
    return doc.load_buffer(bytes.data(), bytes.size(), options, pugi::encoding_auto);
}

// An element's leading text kept in the element rather than in a node of its
// own: the same parse, with a node less for each element with a text (most
// of the catalogue's elements).
constexpr unsigned inPlaceOptions = pugi::parse_default | pugi::parse_embed_pcdata;

// The offsets of CountedLines are 4 bytes wide.
static_assert(maxDataFileSize < (std::uint64_t(1) << 32), "a data file's offsets fit the lines' offsets");

} // namespace

XmlFileLoad loadXmlFile(pugi::xml_document &doc, const std::string &path, std::string *text) {
    XmlFileLoad load;
    std::string bytes;
    doc.reset();
    DataFile file = readDataFile(path, bytes);
    if (readInto(load, file))
        load.parse = parseCopy(doc, bytes);
    if (text != nullptr)
        *text = parserConvertedText(load.parse) ? std::string() : std::move(bytes);
    return load;
}

XmlFileLoad loadXmlFileInPlace(pugi::xml_document &doc, const std::string &path, std::string &bytes,
                               CountedLines &lines) {
    XmlFileLoad load;
    doc.reset(); // before its bytes change
    lines = CountedLines();
    DataFile file = readDataFile(path, bytes);
    if (!readInto(load, file))
        return load;
    CountedLines fileLines(bytes);
    const std::size_t size = bytes.size();
    bytes.push_back('\0'); // within the capacity the reader leaves for it
    load.parse = doc.load_buffer_inplace(bytes.data(), size + 1, inPlaceOptions, pugi::encoding_auto);
    if (!parserConvertedText(load.parse)) {
        lines = std::move(fileLines);
        return load;
    }
    // The parser converted the text (and may have overwritten the bytes).
    // Parsed from a copy, without the added byte, a file of under four bytes
    // may be taken as it is after all: its lines are then those of its text.
    doc.reset();
    load.parse = pugi::xml_parse_result();
    if (file.readAll(bytes)) {
        load.parse = parseCopy(doc, bytes, inPlaceOptions);
        lines = CountedLines(offsetText(load.parse, bytes));
    } else {
        readInto(load, file); // it failed the second time
    }
    bytes = std::string();
    return load;
}

} // namespace zoracat
