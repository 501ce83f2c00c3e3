// The handle interface's errors and guards: a failure into the caller's
// zoracat_error, a call's body run with storage exhaustion turned into a
// status, an error's one-line text.
#include "root/rootShared.h"

#include "rules/errorText.h"
#include "rules/textEscape.h"

#include <cstdio>
#include <cstring>

// The handle interface's shared helpers (root/rootShared.h).
using namespace zoracat;

namespace zoracat {

// ---- errors ---------------------------------------------------------------

Failure failure(zoracat_status status, std::string path, int32_t line, std::string message) {
    return {status, std::move(path), line, std::move(message)};
}

// The path keeps its bytes (it names the file as opened, control
// characters included), cut to its buffer at a UTF-8 boundary; the message,
// the reason alone, is escaped as a line (so it stays one line that is safe
// to show) and cut only between whole escapes and characters.  Both are
// always terminated.
zoracat_status report(zoracat_error *error, const Failure &failure) {
    if (error != nullptr) {
        error->status = failure.status;
        error->line = failure.line;
        zoracat::copyBounded(error->path, sizeof error->path, failure.path, false);
        zoracat::escapeInto(error->message, sizeof error->message,
                            failure.message.empty() ? std::string("failed") : failure.message,
                            zoracat::TextForm::line);
    }
    return failure.status;
}

zoracat_status report(zoracat_error *error, zoracat_status status, const std::string &message,
                      const std::string &path, int32_t line) {
    return report(error, failure(status, path, line, message));
}

zoracat_status outOfMemory(zoracat_error *error) {
    return report(error, ZORACAT_ERROR_MEMORY, "out of memory");
}

zoracat_status nullArgument(zoracat_error *error, const char *what) {
    return report(error, ZORACAT_ERROR_ARGUMENT, std::string(what) + " is NULL");
}

std::string decimal(long long value) {
    char text[32];
    snprintf(text, sizeof text, "%lld", value);
    return text;
}

zoracat_status reportFailure(zoracat_error *error, const Failure &failure) { return report(error, failure); }

zoracat_status runGuarded(zoracat_error *error, const std::function<zoracat_status()> &body) {
    return guarded(error, body);
}

} // namespace zoracat

size_t zoracat_error_text(const zoracat_error *error, char *text, size_t size) {
    std::string line;
    if (error != nullptr) {
        try {
            line = zoracat::errorLine(std::string_view(error->path, strnlen(error->path, sizeof error->path)),
                                      error->line,
                                      std::string_view(error->message, strnlen(error->message, sizeof error->message)));
        } catch (const std::bad_alloc &) {
            line.clear();
        }
    }
    if (text != nullptr && size > 0)
        zoracat::copyBounded(text, size, line, false);
    return line.size();
}
