// wellformed json|xml FILE: exit status 0 when FILE is well-formed JSON
// (RapidJSON) or XML (pugixml), else 1 with the reason on standard error.
#include <pugixml.hpp>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/filereadstream.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: wellformed json|xml FILE\n");
        return 2;
    }
    const char *kind = argv[1], *path = argv[2];
    if (std::strcmp(kind, "xml") == 0) {
        pugi::xml_document document;
        pugi::xml_parse_result result = document.load_file(path);
        if (!result) {
            std::fprintf(stderr, "%s: not well-formed XML: %s at offset %td\n", path, result.description(),
                         result.offset);
            return 1;
        }
        if (!document.document_element()) {
            std::fprintf(stderr, "%s: no root element\n", path);
            return 1;
        }
        return 0;
    }
    if (std::strcmp(kind, "json") == 0) {
        std::FILE *file = std::fopen(path, "rb");
        if (file == nullptr) {
            std::fprintf(stderr, "%s: cannot open\n", path);
            return 1;
        }
        char buffer[65536];
        rapidjson::FileReadStream stream(file, buffer, sizeof buffer);
        rapidjson::Document document;
        document.ParseStream<rapidjson::kParseValidateEncodingFlag>(stream); // valid UTF-8 too
        std::fclose(file);
        if (document.HasParseError()) {
            std::fprintf(stderr, "%s: not well-formed JSON: %s at offset %zu\n", path,
                         rapidjson::GetParseError_En(document.GetParseError()), document.GetErrorOffset());
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "wellformed: unknown kind %s\n", kind);
    return 2;
}
