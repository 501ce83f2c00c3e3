// Keyword suites from the data root: getGCMDKeywords.
//
// The keyword file is parsed afresh on every call, so an edited file is seen
// at once; only the result text survives a call.
#include "rules/keywordFile.h"
#include "rules/xmlFile.h"
#include "zoracat.h"

#include <pugixml.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The reporting location of the failure messages: a fixed text, so that the
// messages do not depend on where the library was built.
const char reportingFile[] = "getGCMDKeywords.cpp";
const int loadFailureLine = 36;
const int missingRootLine = 44;

} // namespace

const char *getGCMDKeywords(const char *suite) {
    // Holds the latest non-null result; a null result leaves it alone.
    static std::string keyStr;
    if (suite == nullptr)
        return nullptr;

    const char *dataRoot = std::getenv("ZORADATAROOT");
    if (dataRoot == nullptr) {
        std::printf("-E- ZORADATAROOT environment variable is not defined.\n");
        std::exit(1);
    }
    // Joined exactly as given: a trailing "/" gives a doubled slash, and an
    // empty value the absolute path /common/GCMDKeywords.xml.
    std::string path = std::string(dataRoot) + zoracat::keywordFileRelativePath;

    // Only a regular file is read; the reason printed is pugixml's where
    // true, else the real one.
    pugi::xml_document doc;
    zoracat::XmlFileLoad load = zoracat::loadXmlFile(doc, path);
    if (!load.ok()) {
        std::printf("-E- %s Line %d: Can not load %s.  %s\n", reportingFile, loadFailureLine, path.c_str(),
                    load.description().c_str());
        std::exit(1);
    }
    pugi::xml_node root = zoracat::findKeywordSuitesRoot(doc);
    if (!root) {
        std::printf("-E- %s Line %d: could not find GCMDKeywords tag in XML file = %s\n", reportingFile,
                    missingRootLine, path.c_str());
        std::exit(1);
    }

    pugi::xml_node found = zoracat::findKeywordSuite(root, suite);
    if (!found || !zoracat::joinSuiteKeywords(found, keyStr))
        return nullptr;
    return keyStr.c_str();
}
