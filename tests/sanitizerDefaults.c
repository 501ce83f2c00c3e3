/* The sanitizer options of the test programs, built into them: a test
 * registered per GoogleTest case takes one environment variable only, so
 * the options cannot all come from its environment.  Exhaustion paths need
 * allocations that may fail; leaks are reported; UBSan prints its stack. */
const char *__asan_default_options(void);
const char *__ubsan_default_options(void);

const char *__asan_default_options(void) { return "detect_leaks=1:allocator_may_return_null=1"; }
const char *__ubsan_default_options(void) { return "print_stacktrace=1"; }
