// zoracat check, the keyword file (see checkKeywords.h).
#include "rules/check/checkKeywords.h"

#include "rules/check/checkXml.h"
#include "rules/xmlFile.h"
#include "rules/keywordFile.h"
#include "rules/textPosition.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <set>

namespace zoracat::check {

// Steps over the first character of the relative path, the separator that lets checkKeywords
// append the path straight to the data root. The pointer leads into that same constant, so there
// is nothing to free.
const char *keywordFileName() { return zoracat::keywordFileRelativePath + 1; }

namespace {

// Elements and attributes of the keyword file that the reader never looks
// at, with the closest name it does read.
class KeywordNames {
public:
    // Keeps references only: the lines and the report must outlive this object.
    KeywordNames(const XmlLines &lines, Report &report) : lines_(lines), report_(report) {}

    // Walks three levels: the elements beside the root, the root's children, and the children of
    // each suite. Nodes that are not elements, such as comments and text, are passed over. Besides
    // reporting, it fills suitesWithUnreadAttributes, which checkKeywords needs afterwards.
    void check(pugi::xml_node root) {
        // The root's parent is the document, so this sees top-level elements before and after the
        // root, a second keywords element included. No known names are passed, as a right name in
        // the wrong place needs no suggestion.
        for (pugi::xml_node top : root.parent().children())
            if (top.type() == pugi::node_element && top != root)
                notRead(top, top.name(),
                        "top-level " + quotedText(top.name()) + " (the suites are those of the first " +
                            quotedText(zoracat::keywordsElement) + ")",
                        {});
        for (pugi::xml_node child : root.children()) {
            if (child.type() != pugi::node_element)
                continue;
            if (std::strcmp(child.name(), zoracat::suiteElement) != 0) {
                notRead(child, child.name(), quotedText(child.name()) + " in " + quotedText(zoracat::keywordsElement),
                        {zoracat::suiteElement});
                // An element of another name gets one finding for its whole subtree; its
                // attributes and children are not looked at.
                continue;
            }
            for (pugi::xml_attribute attribute : child.attributes())
                if (std::strcmp(attribute.name(), zoracat::suiteNameAttribute) != 0) {
                    // Any unread attribute puts the suite in the set, even beside a proper name.
                    // That hides nothing, because checkKeywords consults the set only for suites
                    // without a name.
                    suitesWithUnreadAttributes.insert(child);
                    notRead(child, attribute.name(), "attribute " + quotedText(attribute.name()) + " of a suite",
                            {zoracat::suiteNameAttribute});
                }
            for (pugi::xml_node keyword : child.children()) {
                if (keyword.type() != pugi::node_element)
                    continue;
                if (std::strcmp(keyword.name(), zoracat::keywordElement) != 0)
                    notRead(keyword, keyword.name(), quotedText(keyword.name()) + " in a suite",
                            {zoracat::keywordElement});
                else if (std::string problem = cutTextProblem("keyword", keyword); !problem.empty())
                    report_.add(keywordFileName(), lines_.lineOf(keyword), Severity::warning, problem);
            }
        }
    }

private:
    // The name is passed apart from the node because for an attribute they differ: the line is
    // that of the suite element, while the suggestion is sought for the attribute's name.
    void notRead(pugi::xml_node node, const std::string &name, const std::string &what,
                 const std::vector<std::string> &known) {
        report_.add(keywordFileName(), lines_.lineOf(node), Severity::warning,
                    what + " is not read" + didYouMean(name, known));
    }

public:
    // Suites with an attribute that is not read: a misspelled "name" is said
    // there, not again as a suite without a name.
    std::set<pugi::xml_node> suitesWithUnreadAttributes;

private:
    const XmlLines &lines_;
    Report &report_;
};

} // namespace

// Goes from reading to parsing to finding the root, and returns at the first of these that fails,
// since each later step needs the result of the one before. The suites are looked at only when all
// three succeed.
void checkKeywords(const std::string &dataRoot, Report &report) {
    const std::string file = keywordFileName();
    pugi::xml_document document;
    std::string content;
    const zoracat::XmlFileLoad load =
        zoracat::loadXmlFile(document, dataRoot + zoracat::keywordFileRelativePath, &content);
    // A missing file is only a note, while one that is there but cannot be read is an error below,
    // so this status has to be told apart first.
    if (load.fileStatus == zoracat::DataFile::Status::absent) {
        report.add(file, 0, Severity::note, "absent: getGCMDKeywords ends the process when it is asked for a suite");
        return;
    }
    if (load.fileStatus != zoracat::DataFile::Status::ok) {
        report.add(file, 0, Severity::error,
                   "cannot be read (" + load.fileReason + "): getGCMDKeywords ends the process when it is asked for a suite");
        return;
    }
    // Reached only once the content has been read, so an absent or unreadable file is not entered
    // as checked, but one that fails to parse is.
    report.fileChecked(file);
    const pugi::xml_parse_result &parsed = load.parse;
    // Either the encoding note or the search for NUL bytes, not both: in an encoding such as
    // UTF-16 zero bytes are ordinary parts of characters and would give false findings. Done
    // before the parse result is judged, so a file that fails to parse still gets these findings,
    // which may explain the failure.
    if (std::string note = convertedEncodingNote(parsed); !note.empty())
        report.add(file, 0, Severity::note, note);
    else
        reportNulBytes(report, file, content, NulStop::wholeText, "the XML parser");
    if (!parsed) {
        XmlParseFinding finding = describeXmlParseFailure(content, parsed);
        report.add(file, finding.line, Severity::error, finding.message + "; getGCMDKeywords ends the process");
        return;
    }
    pugi::xml_node root = zoracat::findKeywordSuitesRoot(document);
    if (!root) {
        // Null when the document has no element at all; the message then leaves out the part that
        // names the top-level element.
        pugi::xml_node top = document.document_element();
        report.add(file, 0, Severity::error,
                   std::string("no top-level \"") + zoracat::keywordsElement + "\" element" +
                       (top ? " (the top-level element is " + quotedText(top.name()) + didYouMean(top.name(), {zoracat::keywordsElement}) + ")" : "") +
                       ": getGCMDKeywords ends the process");
        return;
    }
    const XmlLines lines(content, parsed);
    KeywordNames names(lines, report);
    // Has to run before the loop below, which reads the set this call fills. Otherwise a suite
    // with a misspelled attribute would be reported twice.
    names.check(root);
    for (const zoracat::KeywordSuiteListing &suite : zoracat::listKeywordSuites(root, lines.text())) {
        if (!suite.named && names.suitesWithUnreadAttributes.count(suite.node))
            continue;
        if (!suite.named)
            report.add(file, suite.line, Severity::warning, "suite without a \"name\" attribute is never found");
        else if (suite.duplicate)
            report.add(file, suite.line, Severity::warning,
                       "suite " + quotedText(suite.name) + " has the name of the suite on line " +
                           std::to_string(suite.firstLine) + ", which is found instead: never found");
        else if (suite.keywordCount == 0)
            report.add(file, suite.line, Severity::warning,
                       "suite " + quotedText(suite.name) + " holds no \"keyword\" element: getGCMDKeywords gives NULL");
    }
}

} // namespace zoracat::check
