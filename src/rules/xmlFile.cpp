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

XmlFileLoad loadXmlFile(pugi::xml_document &doc, const std::string &path, std::string *text) {
    XmlFileLoad load;
    std::string bytes;
    DataFile file = readDataFile(path, bytes);
    load.fileStatus = file.status();
    load.fileError = file.error();
    load.fileReason = file.reason();
    doc.reset();
    if (file.isOpen())
        load.parse = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
    else
        load.parse.status = file.isAbsent() ? pugi::status_file_not_found : pugi::status_io_error;
    if (text != nullptr)
        *text = parserConvertedText(load.parse) ? std::string() : std::move(bytes);
    return load;
}

} // namespace zoracat
