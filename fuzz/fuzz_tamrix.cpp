// The companion helpers on arbitrary text: isValidInt against a reference
// reading of the rule, the two trims against each other, and
// parse_file_name's promise never to write past its buffer, with leading
// references to variables that are unset, empty, short and nearly a whole
// buffer long.
#include "fuzz_support.h"
#include "tamrix.h"

#include <cstring>
#include <memory>
#include <string>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The integer rule read straight from its statement: an optional sign, one
// or more digits, nothing else, and a value in the signed 32-bit range.
bool referenceIsValidInt(const std::string &text) {
    size_t start = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    if (start == text.size())
        return false;
    for (size_t i = start; i < text.size(); i++)
        if (text[i] < '0' || text[i] > '9')
            return false;
    size_t firstSignificant = text.find_first_not_of('0', start);
    const std::string digits = firstSignificant == std::string::npos ? "" : text.substr(firstSignificant);
    const std::string limit = (text[0] == '-') ? "2147483648" : "2147483647";
    return digits.size() < limit.size() || (digits.size() == limit.size() && digits <= limit);
}

void checkTrims(const std::string &text) {
    size_t begin = 0;
    while (begin < text.size() && isBlank(text[begin]))
        begin++;
    size_t end = text.size();
    while (end > begin && isBlank(text[end - 1]))
        end--;
    const std::string expected = text.substr(begin, end - begin);

    char *copy = trimBlanksDup(text.c_str());
    FUZZ_CHECK(copy != nullptr && expected == copy);
    free(copy);

    std::unique_ptr<char[]> buffer(new char[text.size() + 1]);
    memcpy(buffer.get(), text.c_str(), text.size() + 1);
    FUZZ_CHECK(trimBlanks(buffer.get()) == buffer.get());
    FUZZ_CHECK(expected == buffer.get());
}

void checkParseFileName(const std::string &text) {
    // Exactly the documented size, so that a write past it is caught.
    std::unique_ptr<char[]> out(new char[TAMRIX_PATH_MAX]);
    memset(out.get(), 'x', TAMRIX_PATH_MAX);
    int result = parse_file_name(text.c_str(), out.get());
    FUZZ_CHECK(result == 0 || result == -1);
    size_t length = strnlen(out.get(), TAMRIX_PATH_MAX);
    FUZZ_CHECK(length < TAMRIX_PATH_MAX);
    if (result == -1)
        FUZZ_CHECK(length == 0);
    else if (text[0] != '$')
        FUZZ_CHECK(text == out.get());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    setenv("ZORAFUZZ_ROOT", "/data/root", 1);
    setenv("ZORAFUZZ_EMPTY", "", 1);
    setenv("ZORAFUZZ_LONG", std::string(TAMRIX_PATH_MAX - 8, 'v').c_str(), 1);
    unsetenv("ZORAFUZZ_UNSET");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The C functions see the text up to its first NUL, as a caller's would.
    const std::string whole(fuzzsupport::asText(data, size));
    const std::string text = whole.c_str();
    FUZZ_CHECK((isValidInt(text.c_str()) != 0) == referenceIsValidInt(text));
    checkTrims(text);
    checkParseFileName(text);
    return 0;
}
