// Loading an XML data file parsed in place gives what the copying load
// gives: the same file outcome, parse status, offset and encoding, the same
// tree as its readers see it, with the same node offsets, and the same line
// for every offset.
#include "rules/xmlFile.h"
#include "support.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using testsupport::TempDir;

// The tree as its readers see it, depth first: every node's type, name,
// offset and attributes, an element's child_value() and any other node's
// value.  An element's leading text, which the in-place load keeps in the
// element, is seen through child_value() alone.
std::string treeOf(pugi::xml_node node) {
    bool element = node.type() == pugi::node_element;
    std::string tree = std::to_string(node.type()) + " <" + node.name() + "> [" +
                       (element ? node.child_value() : node.value()) + "] @" + std::to_string(node.offset_debug());
    for (pugi::xml_attribute attribute : node.attributes())
        tree += std::string(" ") + attribute.name() + "=[" + attribute.value() + "]";
    tree += "\n";
    for (pugi::xml_node child : node.children())
        if (!(element && child.type() == pugi::node_pcdata && child.value() == node.child_value()))
            tree += treeOf(child);
    return tree;
}

// The line of an offset as a line counter fed the text up to it gives it;
// 0 outside the text.
std::size_t countedLine(const std::string &text, std::ptrdiff_t offset) {
    if (offset < 0 || static_cast<std::size_t>(offset) > text.size())
        return 0;
    zoracat::LineCounter counter;
    for (std::ptrdiff_t at = 0; at < offset; at++)
        counter.add(text[static_cast<std::size_t>(at)]);
    return counter.position().line;
}

std::string utf16be(const std::string &text) {
    std::string encoded;
    for (char c : text) {
        encoded += '\0';
        encoded += c;
    }
    return encoded;
}

TEST(XmlFile, ParsedInPlaceAsCopied) {
    const std::string wellFormed = "<?xml version=\"1.0\"?>\r\n<products>\r<product name=\"a&amp;b\">\n"
                                   "<t>x &lt;&#65;\r\ny</t><![CDATA[c\r\nd]]><!-- c --><?pi x?>\n"
                                   "</product>\n</products>\n";
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a>\nx</a>\n";
    struct Case {
        const char *what;
        std::string bytes;
    } cases[] = {
        {"UTF-8, every kind of line end, escapes, CDATA", wellFormed},
        {"UTF-8 with its byte order mark", "\xef\xbb\xbf" + wellFormed},
        {"texts before, between and after children", "<a>x<!--c-->y<b>z</b>w<c/><d><!--c-->v</d></a>"},
        {"UTF-16 LE with its byte order mark", "\xff\xfe" + testsupport::utf16le(wellFormed)},
        {"UTF-16 LE without", testsupport::utf16le("<a>\n<b/>\n</a>")},
        {"UTF-16 BE, not well-formed", utf16be("<a>\n<b>\n</a>\n")},
        {"UTF-32 BE by its byte order mark", std::string("\0\0\xfe\xff\0\0\0<\0\0\0a\0\0\0/\0\0\0>", 20)},
        {"Latin-1 by its declaration, ASCII only", latin1},
        {"Latin-1, with a byte beyond ASCII", latin1 + "<!-- \xe9 -->"},
        {"a declaration cut in its encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1"},
        {"empty", ""},
        {"one byte", "<"},
        {"three bytes that end in a byte order mark's start", "\xff\xfe<"},
        {"three bytes, UTF-16 LE without a mark once zero-ended", std::string("<\0a", 3)},
        {"only white space", " \n\r\n "},
        {"not well-formed on its first line", "<a><b></a>"},
        {"not well-formed on its last line, without a line end", "<a>\n<b>\n</b>\n<c"},
        {"an unclosed element at the end", "<a>\r\n<b/>\r\n"},
        {"a zero byte inside", std::string("<a>\n\0</a>\n", 10)},
        {"text after the root", "<a/>\nx\n"},
        {"a bad attribute", "<a>\n<b c=d/>\n</a>\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        std::string path = dir.write("file.xml", c.bytes);

        pugi::xml_document copied;
        std::string text;
        zoracat::XmlFileLoad copy = zoracat::loadXmlFile(copied, path, &text);

        pugi::xml_document parsed;
        std::string bytes = "what the bytes held before";
        zoracat::CountedLines lines(std::string(100, '\n'));
        zoracat::XmlFileLoad inPlace = zoracat::loadXmlFileInPlace(parsed, path, bytes, lines);

        EXPECT_EQ(inPlace.fileStatus, copy.fileStatus);
        EXPECT_EQ(inPlace.parse.status, copy.parse.status);
        EXPECT_EQ(inPlace.parse.offset, copy.parse.offset);
        EXPECT_EQ(inPlace.parse.encoding, copy.parse.encoding);
        EXPECT_EQ(treeOf(parsed), treeOf(copied));
        // Every offset of the text and just outside it, the parse's among them.
        for (std::ptrdiff_t offset = -1; offset <= static_cast<std::ptrdiff_t>(c.bytes.size()) + 1; offset++)
            EXPECT_EQ(lines.lineOf(offset), countedLine(text, offset)) << offset;
    }
}

// The tree parsed in place reads its names and texts from the bytes it was
// given: the load must read into them, not into a copy that is then freed.
TEST(XmlFile, TheTreeParsedInPlaceLivesInTheBytes) {
    TempDir dir;
    std::string path = dir.write("file.xml", "<products><product name=\"chl\">text</product></products>");
    pugi::xml_document document;
    std::string bytes;
    zoracat::CountedLines lines;
    ASSERT_TRUE(zoracat::loadXmlFileInPlace(document, path, bytes, lines).ok());
    pugi::xml_node product = document.child("products").child("product");
    const char *name = product.attribute("name").value();
    EXPECT_STREQ(name, "chl");
    EXPECT_TRUE(name >= bytes.data() && name < bytes.data() + bytes.size());
    EXPECT_STREQ(product.child_value(), "text");
}

// A file that cannot be read leaves no tree, no bytes and no lines from
// what they held.
TEST(XmlFile, AMissingFileLeavesNothing) {
    TempDir dir;
    pugi::xml_document document;
    std::string bytes = "<old/>";
    ASSERT_TRUE(document.load_string(bytes.c_str()));
    zoracat::CountedLines lines("\n\n\n");
    zoracat::XmlFileLoad load = zoracat::loadXmlFileInPlace(document, dir.file("absent.xml"), bytes, lines);
    EXPECT_EQ(load.fileStatus, zoracat::DataFile::Status::absent);
    EXPECT_EQ(load.parse.status, pugi::status_file_not_found);
    EXPECT_FALSE(document.first_child());
    EXPECT_EQ(lines.lineOf(0), 1u);
    EXPECT_EQ(lines.lineOf(1), 0u);
}

} // namespace
