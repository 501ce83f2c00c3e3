/* tamrix.c: the companion utility layer (see tamrix.h). */
#include "tamrix.h"

#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int want_verbose = 0;

void *allocateMemory(size_t size, const char *label) {
    /* calloc may return NULL for a size of 0, which the test below would take for exhaustion. */
    void *block = calloc(size ? size : 1, 1);
    if (block == NULL) {
        fprintf(stderr, "-E- allocateMemory: cannot allocate %zu bytes for %s\n", size,
                label ? label : "(unnamed)");
        exit(1);
    }
    return block;
}

static int isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/* Finds the blank-free span [*start, *start + *length) of text. */
static void blankFreeSpan(const char *text, size_t *start, size_t *length) {
    size_t begin = 0;
    while (text[begin] != '\0' && isBlank(text[begin]))
        begin++;
    size_t end = begin + strlen(text + begin);
    /* The bound at begin stops the scan when the text is empty or all blanks, giving length 0. */
    while (end > begin && isBlank(text[end - 1]))
        end--;
    *start = begin;
    *length = end - begin;
}

char *trimBlanks(char *text) {
    if (text == NULL)
        return NULL;
    size_t start, length;
    blankFreeSpan(text, &start, &length);
    /* Source and destination may overlap, so memcpy would not do: "  ab " moves 2 bytes down by 2. */
    memmove(text, text + start, length);
    text[length] = '\0';
    return text;
}

char *trimBlanksDup(const char *text) {
    if (text == NULL)
        text = "";
    size_t start, length;
    blankFreeSpan(text, &start, &length);
    char *copy = (char *)allocateMemory(length + 1, "trimBlanksDup");
    memcpy(copy, text + start, length);
    copy[length] = '\0';
    return copy;
}

int isValidInt(const char *text) {
    if (text == NULL)
        return 0;
    const char *digits = text;
    if (*digits == '+' || *digits == '-')
        digits++;
    if (*digits == '\0')
        return 0;
    /* Checked before strtol, which by itself would accept leading blanks and stop quietly at the
       first non-digit. */
    for (const char *p = digits; *p != '\0'; p++)
        if (*p < '0' || *p > '9')
            return 0;
    /* strtol sets errno on overflow but does not clear it on success. */
    errno = 0;
    long value = strtol(text, NULL, 10);
    /* Where long has 32 bits, strtol turns 2147483648 into 2147483647, which is in range; only
       ERANGE then tells them apart. */
    return errno != ERANGE && value >= INT32_MIN && value <= INT32_MAX;
}

static int isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

int parse_file_name(const char *name, char *out) {
    /* Every failure below returns before out is written again, so it stays empty. name must not
       lie in out, which is cleared before name is read. */
    out[0] = '\0';
    if (name == NULL)
        return -1;
    const char *value = "";
    const char *rest = name;
    if (name[0] == '$') {
        int braced = name[1] == '{';
        const char *begin = name + 1 + braced;
        const char *end = begin;
        while (isNameChar(*end))
            end++;
        if (braced && *end != '}')
            return -1;
        /* With no name after the "$", as in "$/x" or "${}", rest is still the whole of name and is
           copied literally. */
        if (end > begin) {
            char variable[256];
            size_t length = (size_t)(end - begin);
            if (length >= sizeof variable)
                return -1;
            memcpy(variable, begin, length);
            variable[length] = '\0';
            value = getenv(variable);
            if (value == NULL)
                return -1;
            /* braced is 1 or 0, so this also steps over a closing "}": "${DIR}/a" leaves "/a". */
            rest = end + braced;
        }
    }
    size_t valueLength = strlen(value);
    size_t restLength = strlen(rest);
    /* Equality fails too, since the terminating zero needs a byte: at most 4095 characters fit. */
    if (valueLength + restLength >= TAMRIX_PATH_MAX)
        return -1;
    memcpy(out, value, valueLength);
    memcpy(out + valueLength, rest, restLength + 1);
    return 0;
}
