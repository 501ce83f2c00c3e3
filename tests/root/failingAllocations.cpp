// Allocation failures at chosen points: every call of the handle interface
// on the sample data root, run with its Nth allocation failing (and every one
// after it), for N = 1, 2, 3, ... until the call runs without a failure.
// Each run must give ZORACAT_ERROR_MEMORY (or succeed), leave the root usable
// (the same call then gives the answer of a root that never ran short) and
// lose nothing (LeakSanitizer, in the sanitizer build).
//
// This program links the handle interface and the rules whole (not the
// shared library), with every allocation of that code able to fail: malloc,
// calloc, realloc, strdup and strndup through the linker's --wrap (free too,
// unchanged, so that operator delete can name it), operator
// new replaced below, and pugixml's allocator set to the same failing one.
// RapidJSON allocates through malloc, which the wrap reaches.
#include "recordSupport.h"
#include "support.h"
#include "zoracat.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// ---- the failing allocator --------------------------------------------------

namespace {

// Armed: allocations are counted, and from the failFrom-th on each fails.
bool armed = false;
long allocations = 0;
long failFrom = 0;
bool failed = false; // an allocation failed since arming

bool failsNow() {
    if (!armed)
        return false;
    if (++allocations < failFrom)
        return false;
    failed = true;
    return true;
}

} // namespace

// Visible to the shared libraries too (the build hides symbols by default):
// libstdc++'s own code then allocates through the replaced operator new.
#define VISIBLE __attribute__((visibility("default")))

extern "C" {
void *__real_malloc(size_t size);
void *__real_calloc(size_t count, size_t size);
void *__real_realloc(void *block, size_t size);
char *__real_strdup(const char *text);
char *__real_strndup(const char *text, size_t size);
void __real_free(void *block);

VISIBLE void *__wrap_malloc(size_t size) { return failsNow() ? nullptr : __real_malloc(size); }
VISIBLE void *__wrap_calloc(size_t count, size_t size) { return failsNow() ? nullptr : __real_calloc(count, size); }
VISIBLE void *__wrap_realloc(void *block, size_t size) { return failsNow() ? nullptr : __real_realloc(block, size); }
VISIBLE char *__wrap_strdup(const char *text) { return failsNow() ? nullptr : __real_strdup(text); }
VISIBLE char *__wrap_strndup(const char *text, size_t size) { return failsNow() ? nullptr : __real_strndup(text, size); }
// Wrapped only so that operator delete can name the real one.
VISIBLE void __wrap_free(void *block) { __real_free(block); }
}

VISIBLE void *operator new(size_t size) {
    void *block = failsNow() ? nullptr : __real_malloc(size != 0 ? size : 1);
    if (block == nullptr)
        throw std::bad_alloc();
    return block;
}
VISIBLE void *operator new[](size_t size) { return operator new(size); }
VISIBLE void *operator new(size_t size, const std::nothrow_t &) noexcept {
    return failsNow() ? nullptr : __real_malloc(size != 0 ? size : 1);
}
VISIBLE void *operator new[](size_t size, const std::nothrow_t &tag) noexcept { return operator new(size, tag); }
VISIBLE void operator delete(void *block) noexcept { __real_free(block); }
VISIBLE void operator delete[](void *block) noexcept { __real_free(block); }
VISIBLE void operator delete(void *block, size_t) noexcept { __real_free(block); }
VISIBLE void operator delete[](void *block, size_t) noexcept { __real_free(block); }

namespace {

void *pugixmlAllocate(size_t size) { return failsNow() ? nullptr : __real_malloc(size); }

// ---- the calls ----------------------------------------------------------------

const std::string sampleRoot = ZORACAT_SAMPLE_ROOT;

// What a call hands out, prepared before the failures are armed (a record
// is prepared with allocateProductInfo, which ends the process when it runs
// short: that is the process-wide calls' rule, not the handle interface's).
struct Outputs {
    testsupport::Record record;
    size_t count = 0;
    const zoracat_bands *bands = nullptr;
    const char *text = nullptr;
    const char *const *list = nullptr;
};

// A call on an open root (run while allocations may fail, so it allocates
// nothing of its own), and its answer as text (made afterwards).
struct Call {
    const char *name;
    zoracat_status (*run)(zoracat_root *, Outputs &, zoracat_error &);
    std::string (*answer)(Outputs &);
};

std::string recordAnswer(Outputs &out) { return testsupport::recordText(*out.record); }
std::string countAnswer(Outputs &out) { return std::to_string(out.count); }
std::string textAnswer(Outputs &out) { return out.text != nullptr ? out.text : "(none)"; }
std::string listAnswer(Outputs &out) {
    std::string all;
    for (size_t i = 0; out.list != nullptr && i < out.count; i++)
        all += std::string(out.list[i]) + "\n";
    return all;
}
std::string bandsAnswer(Outputs &out) {
    if (out.bands == nullptr)
        return "(none)";
    const void *data = nullptr;
    int32_t length = 0;
    zoracat_bands_array(out.bands, "Fobar", &data, &length, nullptr);
    return std::to_string(zoracat_bands_count(out.bands, "Nbands")) + " " + std::to_string(length) + " " +
           std::to_string(static_cast<const float *>(data)[0]);
}

const std::vector<Call> &calls() {
    static const std::vector<Call> all = {
        {"find_unnumbered",
         [](zoracat_root *r, Outputs &o, zoracat_error &e) { return zoracat_find_product(r, "chlor_a", 0, o.record.info, &e); },
         recordAnswer},
        {"find_wavelength",
         [](zoracat_root *r, Outputs &o, zoracat_error &e) { return zoracat_find_product(r, "Rrs_443", 0, o.record.info, &e); },
         recordAnswer},
        {"find_alias",
         [](zoracat_root *r, Outputs &o, zoracat_error &e) { return zoracat_find_product(r, "Rrs_551", 7, o.record.info, &e); },
         recordAnswer},
        {"find_missing",
         [](zoracat_root *r, Outputs &o, zoracat_error &e) { return zoracat_find_product(r, "no_such", 7, o.record.info, &e); },
         recordAnswer},
        {"pair_count", [](zoracat_root *r, Outputs &o, zoracat_error &e) { return zoracat_pair_count(r, &o.count, &e); },
         countAnswer},
        {"get_pair", [](zoracat_root *r, Outputs &o, zoracat_error &e) { return zoracat_get_pair(r, 5, o.record.info, &e); },
         recordAnswer},
        {"load_bands",
         [](zoracat_root *r, Outputs &o, zoracat_error &e) { return zoracat_load_bands(r, 7, 0, &o.bands, &e); },
         bandsAnswer},
        {"keywords", [](zoracat_root *r, Outputs &o, zoracat_error &e) { return zoracat_keywords(r, "OC", &o.text, &e); },
         textAnswer},
        {"keyword_list",
         [](zoracat_root *r, Outputs &o, zoracat_error &e) { return zoracat_keyword_list(r, "OC", &o.list, &o.count, &e); },
         listAnswer},
        {"product_names",
         [](zoracat_root *r, Outputs &o, zoracat_error &e) { return zoracat_product_names(r, 0, &o.list, &o.count, &e); },
         listAnswer},
    };
    return all;
}

// A call's status and answer, run without failures.
zoracat_status runUnarmed(const Call &call, zoracat_root *root, std::string &answer, zoracat_error &error) {
    Outputs out;
    zoracat_status status = call.run(root, out, error);
    answer = call.answer(out);
    return status;
}

zoracat_root *openUnarmed() {
    zoracat_error error{};
    zoracat_root *root = zoracat_open(sampleRoot.c_str(), &error);
    EXPECT_NE(root, nullptr) << error.message;
    return root;
}

// Runs body with allocations failing from the failFrom-th on; true when one
// failed.
template <typename Body> bool withFailuresFrom(long from, Body body) {
    allocations = 0;
    failFrom = from;
    failed = false;
    armed = true;
    body();
    armed = false;
    return failed;
}

// Bounds the search, so that a call that allocates without end fails the
// test instead of running for ever.
constexpr long mostAllocations = 200000;

void expectMemoryError(zoracat_status status, const zoracat_error &error, long n) {
    if (status == ZORACAT_OK)
        return;
    EXPECT_EQ(status, ZORACAT_ERROR_MEMORY) << "failing from allocation " << n << ": " << error.message;
    EXPECT_EQ(error.status, status);
    EXPECT_NE(error.message[0], '\0');
}

class FailingAllocations : public testing::TestWithParam<Call> {
protected:
    static void SetUpTestSuite() { pugi::set_memory_management_functions(pugixmlAllocate, free); }
};

// Each call on a fresh root (so that what it loads is loaded under the
// failures), then again without failures on the same root.
TEST_P(FailingAllocations, EveryCallGivesMemoryOrItsAnswerAndLeavesTheRootUsable) {
    const Call &call = GetParam();
    std::string expected;
    {
        zoracat_root *reference = openUnarmed();
        ASSERT_NE(reference, nullptr);
        zoracat_error error{};
        zoracat_status status = runUnarmed(call, reference, expected, error);
        ASSERT_TRUE(status == ZORACAT_OK || status == ZORACAT_NOT_FOUND) << error.message;
        zoracat_close(reference);
    }
    long n = 1;
    for (; n <= mostAllocations; n++) {
        zoracat_root *root = openUnarmed();
        ASSERT_NE(root, nullptr);
        zoracat_error error{};
        Outputs out;
        zoracat_status status = ZORACAT_OK;
        bool ranShort = withFailuresFrom(n, [&] { status = call.run(root, out, error); });
        if (status == ZORACAT_ERROR_MEMORY)
            EXPECT_TRUE(ranShort);
        else
            EXPECT_EQ(call.answer(out), expected) << "failing from allocation " << n << ": " << error.message;
        expectMemoryError(status == ZORACAT_NOT_FOUND ? ZORACAT_OK : status, error, n);
        std::string again;
        zoracat_error againError{};
        runUnarmed(call, root, again, againError);
        EXPECT_EQ(again, expected) << "the call after the one that failed from allocation " << n << ": "
                                   << againError.message;
        zoracat_close(root);
        if (!ranShort || testing::Test::HasFailure())
            break;
    }
    EXPECT_LT(n, mostAllocations);
    fprintf(stderr, "%ld runs, the last without a failure\n", n);
}

INSTANTIATE_TEST_SUITE_P(HandleInterface, FailingAllocations, testing::ValuesIn(calls()),
                         [](const testing::TestParamInfo<Call> &info) { return std::string(info.param.name); });

// Opening a root: NULL with ZORACAT_ERROR_MEMORY, or a root that answers as
// one opened without failures.
TEST(FailingAllocationsOpen, OpenGivesMemoryOrAUsableRoot) {
    pugi::set_memory_management_functions(pugixmlAllocate, free);
    const Call &lookup = calls()[1];
    std::string expected;
    zoracat_error error{};
    {
        zoracat_root *reference = openUnarmed();
        ASSERT_NE(reference, nullptr);
        runUnarmed(lookup, reference, expected, error);
        zoracat_close(reference);
    }
    long n = 1;
    for (; n <= mostAllocations; n++) {
        zoracat_root *root = nullptr;
        bool ranShort = withFailuresFrom(n, [&] { root = zoracat_open(sampleRoot.c_str(), &error); });
        if (root == nullptr) {
            EXPECT_TRUE(ranShort);
            expectMemoryError(error.status, error, n);
        } else {
            std::string answer;
            runUnarmed(lookup, root, answer, error);
            EXPECT_EQ(answer, expected) << "opened with allocations failing from " << n;
            zoracat_close(root);
        }
        if (!ranShort || testing::Test::HasFailure())
            break;
    }
    EXPECT_LT(n, mostAllocations);
    fprintf(stderr, "%ld runs, the last without a failure\n", n);
}

} // namespace
