// rdsensorinfo: loading a sensor's characteristics, the queries, the
// classification, the messages and the remembered sensor.
#include "support.h"
#include "tamrix.h"
#include "zoracat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// Base name of a characteristics file. Each test puts a directory such as "seawifs/" in front of
// it, and that directory decides which sensor the file belongs to.
const char *const infoFile = "zelta_sensor_info.dat";

// A characteristics file with these wavelengths and any further lines.
std::string bandsFile(const std::vector<std::string> &wavelengths, const std::string &more = "") {
    // The count line comes first and the band numbers start at 1, so {"412", "443"} gives "Nbands
    // = 2", "Lambda(1) = 412" and "Lambda(2) = 443".
    std::string text = "# test sensor\nNbands = " + std::to_string(wavelengths.size()) + "\n";
    for (size_t i = 0; i < wavelengths.size(); i++)
        text += "Lambda(" + std::to_string(i + 1) + ") = " + wavelengths[i] + "\n";
    // The extra lines go last, so a test can set more values for the bands or state a second
    // Nbands after the first.
    return text + more;
}

// Seven bands lie below 3000 and three above it, and five of the seven end at 670. That is where
// the recurring expected counts come from: 7 for Nbands, 3 for NbandsIR and 5 for NbandsVIS.
const std::vector<std::string> tenBands = {"412", "443", "490", "555", "670", "765", "865", "4000", "4050", "10800"};

// Asks for one item and returns its address as a T pointer. The cast is unchecked, so T must match
// the item: int32_t for iwave, Lambda, Bindx and the counts, float for fwave and the coefficient
// arrays.
template <typename T> T *deliver(int32_t sensorId, const char *name, int32_t *result = nullptr) {
    // Starting from null makes a query that delivers nothing come back as null, since a failing
    // call leaves the address as it was.
    void *address = nullptr;
    int32_t got = rdsensorinfo(sensorId, 0, name, &address);
    if (result != nullptr)
        *result = got;
    return static_cast<T *>(address);
}

} // namespace

TEST(Rdsensorinfo, ClassifiesTheBandsAndDeliversCountsAndArrays) {
    testsupport::DataRoot root;
    root.write(std::string("seawifs/") + infoFile, bandsFile(tenBands));

    int32_t result = 0;
    int32_t *iwave = deliver<int32_t>(0, "iwave", &result);
    // An array query returns the count of bands below 3000, not the array's length: 7 here,
    // although the array holds all ten.
    EXPECT_EQ(result, 7);
    ASSERT_NE(iwave, nullptr);
    const int32_t expected[] = {412, 443, 490, 555, 670, 765, 865, 4000, 4050, 10800};
    // The three bands above 3000 are read too, beyond the returned count of 7, because the array
    // keeps the file's full list in its order.
    for (int band = 0; band < 10; band++)
        EXPECT_EQ(iwave[band], expected[band]) << band;
    // Both names must give the same address, not just equal values: they are two names for one
    // array.
    EXPECT_EQ(deliver<int32_t>(0, "Lambda"), iwave);

    // With a null address nothing is delivered and only the return value counts. The two count
    // names return their own count instead of the usual 7.
    EXPECT_EQ(rdsensorinfo(0, 0, "NbandsIR", nullptr), 3);
    EXPECT_EQ(rdsensorinfo(0, 0, "NbandsVIS", nullptr), 5);
    // A count query also delivers the address of an integer, whose value must agree with the
    // return value.
    int32_t *count = deliver<int32_t>(0, "Nbands", &result);
    EXPECT_EQ(result, 7);
    EXPECT_EQ(*count, 7);
    EXPECT_EQ(*deliver<int32_t>(0, "NbandsIR", &result), 3);
    EXPECT_EQ(result, 3);
    EXPECT_EQ(*deliver<int32_t>(0, "NbandsVIS", &result), 5);
    EXPECT_EQ(result, 5);

    // Bindx holds indices from 0, while the file numbers its bands from 1.
    int32_t *bindx = deliver<int32_t>(0, "Bindx");
    float *fwave = deliver<float>(0, "fwave");
    for (int band = 0; band < 10; band++) {
        EXPECT_EQ(bindx[band], band);
        // Exact comparison is fine for the floats, as whole numbers of this size have an exact
        // float form.
        EXPECT_EQ(fwave[band], static_cast<float>(expected[band]));
    }
}

TEST(Rdsensorinfo, EveryArrayNameDeliversItsArray) {
    // Pairs the name a caller asks for with the key that stands in the file. They differ in the
    // first pair only: the file says F0 and the query says Fobar.
    struct Query { const char *name, *key; } queries[] = {
        {"Fobar", "F0"},       {"Tau_r", "Tau_r"},     {"k_oz", "k_oz"},       {"t_co2", "t_co2"},
        {"k_no2", "k_no2"},    {"a_h2o", "a_h2o"},     {"b_h2o", "b_h2o"},     {"c_h2o", "c_h2o"},
        {"d_h2o", "d_h2o"},    {"e_h2o", "e_h2o"},     {"f_h2o", "f_h2o"},     {"g_h2o", "g_h2o"},
        {"awhite", "awhite"},  {"aw", "aw"},           {"bbw", "bbw"},         {"wed", "wed"},
        {"waph", "waph"},      {"ooblw01", "ooblw01"}, {"ooblw02", "ooblw02"}, {"ooblw03", "ooblw03"},
        {"oobwv01", "oobwv01"}, {"oobwv02", "oobwv02"}, {"oobwv03", "oobwv03"}, {"oobwv04", "oobwv04"},
        {"oobwv05", "oobwv05"}, {"oobwv06", "oobwv06"}, {"oobwv07", "oobwv07"}, {"oobwv08", "oobwv08"},
        {"oobwv09", "oobwv09"}, {"oobwv10", "oobwv10"}, {"oobwv11", "oobwv11"}, {"oobwv12", "oobwv12"},
    };
    // Gives band 2 of each array a value of its own, from 100 for F0 to 131 for oobwv12, so a name
    // wired to the wrong array shows up as a wrong number.
    std::string lines;
    for (size_t i = 0; i < std::size(queries); i++)
        lines += std::string(queries[i].key) + "(2) = " + std::to_string(100 + i) + "\n";
    testsupport::DataRoot root;
    root.write(std::string("octs/") + infoFile, bandsFile({"412", "443"}, lines));
    for (size_t i = 0; i < std::size(queries); i++) {
        int32_t result = 0;
        float *values = deliver<float>(2, queries[i].name, &result);
        // Both wavelengths, 412 and 443, lie below 3000, so the returned count is 2.
        EXPECT_EQ(result, 2) << queries[i].name;
        ASSERT_NE(values, nullptr) << queries[i].name;
        // Key "(2)" in the file is index 1 in the array.
        EXPECT_EQ(values[1], static_cast<float>(100 + i)) << queries[i].name;
    }
}

TEST(Rdsensorinfo, NamesOutsideTheListAndNullArguments) {
    testsupport::DataRoot root;
    root.write(std::string("seawifs/") + infoFile, bandsFile(tenBands));
    // Without an address there is nowhere to deliver to, so the name is not held against the
    // caller: null and "bogus" load the sensor and return 7 just as "iwave" does.
    EXPECT_EQ(rdsensorinfo(0, 0, nullptr, nullptr), 7);
    EXPECT_EQ(rdsensorinfo(0, 0, "iwave", nullptr), 7);
    EXPECT_EQ(rdsensorinfo(0, 0, "bogus", nullptr), 7);

    std::filesystem::remove(root.file(std::string("seawifs/") + infoFile)); // no file is read again
    // A pointer that is neither null nor the library's own reveals any write: a refused name must
    // return -1 and leave the caller's address untouched.
    int sentinel = 0;
    void *address = &sentinel;
    // Names must match exactly, including case and trailing spaces, and a file key such as F0 is
    // no query name. The cast on the null keeps the list's elements of one type, without which the
    // loop would not compile.
    for (const char *name : {"nbands", "Nbands ", "Lambda(1)", "Fo", "F0", "IWAVE", "", static_cast<const char *>(nullptr)}) {
        EXPECT_EQ(rdsensorinfo(0, 0, name, &address), -1) << (name ? name : "(null)");
        EXPECT_EQ(address, &sentinel);
    }
    // The refused names did not drop the held sensor: its file is gone, so this 5 can only come
    // from memory.
    EXPECT_EQ(rdsensorinfo(0, 0, "NbandsVIS", nullptr), 5);
}

TEST(Rdsensorinfo, RemembersTheSensorWhateverTheFlags) {
    testsupport::DataRoot root;
    // The two files differ in their band count, 2 against 3, so the result tells which one was
    // loaded.
    root.write(std::string("modis/aqua/") + infoFile, bandsFile({"412", "443"}));
    root.write(std::string("eval/modis/aqua/") + infoFile, bandsFile({"412", "443", "490"}));
    EXPECT_EQ(rdsensorinfo(7, 0, "Nbands", nullptr), 2);
    // A verbose load prints a message and a table, so empty output below proves that no load took
    // place.
    want_verbose = 1;
    CaptureStdout();
    // In a fresh load the flag 0x20 would choose the eval file with 3 bands. As sensor 7 is
    // already held, the flag has no effect and the answer stays 2.
    EXPECT_EQ(rdsensorinfo(7, 0x20, "Nbands", nullptr), 2);
    EXPECT_EQ(rdsensorinfo(7, 0, "iwave", nullptr), 2);
    EXPECT_EQ(GetCapturedStdout(), "");
    // The switch is a global, so it is put back for tests that follow in the same process.
    want_verbose = 0;
}

TEST(Rdsensorinfo, NothingLoadedAnswersFromTheEmptyStore) {
    // Sensor -999 must be answered without any data root, so the variable is removed to show that
    // none is needed.
    unsetenv("ZORADATAROOT");
    int32_t result = -1;
    // The result starts at -1 so that the 0 below is known to be set by the call. A null array
    // here goes with success, not with failure.
    EXPECT_EQ(deliver<int32_t>(-999, "iwave", &result), nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(deliver<float>(-999, "Fobar"), nullptr);
    // The counts live in the library and have an address even when there are no arrays, so this
    // may be dereferenced.
    EXPECT_EQ(*deliver<int32_t>(-999, "Nbands"), 0);
    EXPECT_EQ(rdsensorinfo(-999, 0, "NbandsIR", nullptr), 0);
}

TEST(Rdsensorinfo, FindsTheFileInTheSubsensorSensorAndEvalDirectories) {
    testsupport::DataRoot root;
    // A one-band file for sensor 0, used only to switch away from sensor 7 between the cases.
    root.write(std::string("seawifs/") + infoFile, bandsFile({"412"}));
    // The files present, the flags and the band count expected, which names the file chosen.
    // Without 0x20 the search goes from modis/aqua to modis and ignores eval. With 0x20,
    // eval/modis/aqua and then eval/modis come before the plain directories. The value ~0x20 sets
    // all the other bits and changes nothing.
    struct Case { std::vector<std::string> files; int32_t flags; int32_t bands; } cases[] = {
        {{"modis/aqua/", "modis/", "eval/modis/aqua/", "eval/modis/"}, 0, 1},
        {{"modis/", "eval/modis/aqua/", "eval/modis/"}, 0, 2},
        {{"modis/aqua/", "modis/", "eval/modis/aqua/", "eval/modis/"}, 0x20, 3},
        {{"modis/aqua/", "modis/", "eval/modis/"}, 0x20, 4},
        {{"modis/aqua/", "modis/", "eval/modis/aqua/", "eval/modis/"}, ~0x20, 1},
        {{"modis/terra/"}, 0, -1}, // another subsensor's file is not read
    };
    // Each place holds a file with its own band count.
    auto bandsAt = [](const std::string &dir) {
        if (dir == "modis/aqua/") return 1;
        if (dir == "modis/") return 2;
        if (dir == "eval/modis/aqua/") return 3;
        // The remaining place, eval/modis, has 4 bands. The terra file gets 4 as well, but its
        // case expects -1, so that number would only appear if the file were wrongly read.
        return 4;
    };
    for (const Case &c : cases) {
        // Files left by the previous case could satisfy this one, so both trees are emptied first.
        // The seawifs file stays, as the switch below needs it.
        std::filesystem::remove_all(root.file("modis"));
        std::filesystem::remove_all(root.file("eval"));
        for (const std::string &dir : c.files)
            root.write(dir + infoFile, bandsFile(std::vector<std::string>(bandsAt(dir), "500")));
        ASSERT_EQ(rdsensorinfo(0, 0, nullptr, nullptr), 1); // another sensor first, so that 7 loads
        // The case without a usable file prints an error. It is captured and dropped here because
        // the messages have a test of their own.
        CaptureStderr();
        EXPECT_EQ(rdsensorinfo(7, c.flags, nullptr, nullptr), c.bands) << c.flags;
        GetCapturedStderr();
    }
}

TEST(Rdsensorinfo, FailedLoadsPrintTheirMessageAndKeepTheSensorHeld) {
    testsupport::DataRoot root;
    root.write(std::string("seawifs/") + infoFile, bandsFile(tenBands));
    // Sensor 0 is the one held throughout, and this address is compared again after each failure.
    int32_t *iwave = deliver<int32_t>(0, "iwave");
    ASSERT_NE(iwave, nullptr);
    std::filesystem::remove(root.file(std::string("seawifs/") + infoFile)); // held data needs no file

    const std::string octs = root.file(std::string("octs/") + infoFile);
    const std::string modis = root.file(std::string("modis/") + infoFile);
    // A null file means that none is written. A file that cannot be opened is reported on stderr,
    // bad content on stdout. The first Nbands line must be valid by itself: -1 fails even with a 4
    // after it. 4294967297 is 2^32 + 1, which would turn into 1 if cut to 32 bits, so it has to be
    // refused before any narrowing.
    struct Case { int32_t sensorId; const char *file; std::string out, err; } cases[] = {
        {2, nullptr, "", "-E- rdsensorinfo.cpp line 175: unable to open " + octs + " for reading\n"},
        // A sensor with a subsensor names the sensor directory's path.
        {7, nullptr, "", "-E- rdsensorinfo.cpp line 175: unable to open " + modis + " for reading\n"},
        {2, "F0(1) = 3\n", "-E- rdsensorinfo.cpp: error find Nbands in " + octs + ".\n", ""},
        {2, "Nbands = 0\n", "-E- rdsensorinfo.cpp: error find Nbands in " + octs + ".\n", ""},
        {2, "Nbands = -1\nNbands = 4\n", "-E- rdsensorinfo.cpp: error find Nbands in " + octs + ".\n", ""},
        {2, "Nbands = many\n", "-E- rdsensorinfo.cpp: error find Nbands in " + octs + ".\n", ""},
        {2, "Nbands = 4294967297\n", "-E- rdsensorinfo.cpp: error find Nbands in " + octs + ".\n", ""},
        // A hostile count is refused before any memory is claimed.
        {2, "Nbands = 2147483647\n", "-E- rdsensorinfo.cpp: error allocating space for 2147483647 bands in sensor info.\n", ""},
    };
    for (const Case &c : cases) {
        // Takes away the previous case's file, so a case with a null file really finds none.
        std::filesystem::remove_all(root.file("octs"));
        if (c.file != nullptr)
            root.write(std::string("octs/") + infoFile, c.file);
        void *address = nullptr;
        CaptureStdout();
        CaptureStderr();
        EXPECT_EQ(rdsensorinfo(c.sensorId, 0, "iwave", &address), -1);
        EXPECT_EQ(GetCapturedStderr(), c.err);
        EXPECT_EQ(GetCapturedStdout(), c.out);
        EXPECT_EQ(address, nullptr);
        // The old sensor must still be held with the same array. Its file was deleted above, so a
        // load that had let go of it could not get it back.
        EXPECT_EQ(deliver<int32_t>(0, "iwave"), iwave);
        EXPECT_EQ(rdsensorinfo(0, 0, "NbandsIR", nullptr), 3);
    }

    // The remaining calls run without a data root. The failure is reported on stdout and returned
    // as -1.
    unsetenv("ZORADATAROOT");
    CaptureStdout();
    EXPECT_EQ(rdsensorinfo(2, 0, "Nbands", nullptr), -1);
    // With a data root this sensor number would end the process for want of a directory. The
    // missing variable is noticed before that, so the call returns.
    EXPECT_EQ(rdsensorinfo(ZORACAT_SENSOR_COUNT, 0, "Nbands", nullptr), -1); // no data root: not fatal
    EXPECT_EQ(GetCapturedStdout(), "-E- rdsensorinfo.cpp: ZORADATAROOT env variable undefined.\n"
                                   "-E- rdsensorinfo.cpp: ZORADATAROOT env variable undefined.\n");
    EXPECT_EQ(rdsensorinfo(0, 0, "Nbands", nullptr), 7);
}

// Only an absent subsensor file lets the load fall back to the sensor
// directory's: one that is there but cannot be read (run unprivileged, so a
// missing read permission counts) fails the load, named by its own path and
// with its reason, and a FIFO or device is never read.
TEST(RdsensorinfoDeathTest, ASubsensorFileThatCannotBeReadFailsTheLoad) {
    // Each kind gets a fresh root, so no file made unreadable in one round affects the next.
    for (const testsupport::UnreadableKind &kind : testsupport::unreadableKinds()) {
        testsupport::DataRoot root;
        root.openToOthers();
        // A readable file with two bands in the sensor directory is the bait: if the load fell
        // back to it, the query would return 2 and the child would exit with 2.
        root.write(std::string("modis/") + infoFile, bandsFile({"412", "443"}));
        std::string subsensor = root.write(std::string("modis/aqua/") + infoFile, bandsFile(tenBands));
        testsupport::makeUnreadable(subsensor, kind.kind);
        // Dropping privileges cannot be undone, so it happens in the child process. The child
        // exits with 0 only when the load returned -1, and the pattern then checks the path and
        // the reason in its stderr.
        EXPECT_EXIT(
            {
                testsupport::becomeUnprivileged();
                exit(rdsensorinfo(7, 0, "Nbands", nullptr) == -1 ? 0 : 2);
            },
            ::testing::ExitedWithCode(0),
            testsupport::exactly("-E- rdsensorinfo.cpp line 175: unable to open " + subsensor + " for reading\n    " +
                                 kind.reason + "\n"))
            << kind.kind;
    }
}

TEST(Rdsensorinfo, PathsTooLongForTheBuffersAreNeverOpened) {
    testsupport::TempDir root;
    // A data root whose file path needs more than 4095 bytes.
    std::string dataRoot = root.path() + "/" + std::string(4100 - root.path().size(), 'r');
    // The root has 4101 characters: the temporary path, a slash, and filler of 4100 less the
    // path's length. It is over the limit before the sensor directory and file name are added, and
    // it need not exist.
    setenv("ZORADATAROOT", dataRoot.c_str(), 1);
    CaptureStderr();
    EXPECT_EQ(rdsensorinfo(2, 0, "Nbands", nullptr), -1);
    // The message must show the path in full, although it was too long to open, followed by the
    // system's reason.
    EXPECT_EQ(GetCapturedStderr(), "-E- rdsensorinfo.cpp line 175: unable to open " + dataRoot +
                                       "/octs/zelta_sensor_info.dat for reading\n    File name too long\n");
    unsetenv("ZORADATAROOT");
}

TEST(Rdsensorinfo, ArraysOfEarlierLoadsStayValid) {
    testsupport::DataRoot root;
    root.write(std::string("seawifs/") + infoFile, bandsFile(tenBands));
    root.write(std::string("octs/") + infoFile, bandsFile({"380", "5000"}, "F0(1) = 9\n"));
    int32_t *seawifsWaves = deliver<int32_t>(0, "iwave");
    float *seawifsF0 = deliver<float>(0, "Fobar");
    // This address is kept across all the loads below, and the value behind it is expected to
    // change with each of them.
    int32_t *count = deliver<int32_t>(0, "Nbands");
    EXPECT_EQ(*count, 7);

    // Of the wavelengths 380 and 5000 only the first lies below 3000, which is why the count drops
    // from 7 to 1.
    int32_t *octsWaves = deliver<int32_t>(2, "iwave");
    EXPECT_EQ(*count, 1); // the count is the library's own, overwritten by each load
    EXPECT_EQ(octsWaves[1], 5000);
    EXPECT_EQ(seawifsWaves[9], 10800);
    // The octs file sets F0(1) to 9. The seawifs array still reads 0, so the second load did not
    // write into the first one's memory.
    EXPECT_EQ(seawifsF0[0], 0.0f);

    // Loading the first sensor again from its unchanged file installs its
    // arrays again; from a changed file it makes new ones and keeps the others.
    EXPECT_EQ(deliver<int32_t>(0, "iwave"), seawifsWaves);
    EXPECT_EQ(*count, 7);
    // Rewriting the file is not enough to see the change, because sensor 0 is held at this point.
    // The next line switches to sensor 2, so that the query after it has to load again.
    root.write(std::string("seawifs/") + infoFile, bandsFile({"400", "500"}));
    EXPECT_EQ(deliver<int32_t>(2, "iwave"), octsWaves);
    int32_t *changed = deliver<int32_t>(0, "iwave");
    // The old array is still alive, so its memory cannot have been reused and a different address
    // proves a new array.
    EXPECT_NE(changed, seawifsWaves);
    EXPECT_EQ(changed[1], 500);
    EXPECT_EQ(*count, 2);
    EXPECT_EQ(octsWaves[0], 380);
    EXPECT_EQ(seawifsWaves[0], 412);
    EXPECT_EQ(seawifsWaves[9], 10800);
}

// Two sensors asked for in turn, as a host does, and as findProductInfo
// does for the wavelength-numbered names of two sensors: each switch
// installs the set read before from the same unchanged file, so the memory
// stays where it was after the first load of each.
TEST(Rdsensorinfo, AlternatingSensorsKeepTheMemoryBounded) {
    testsupport::DataRoot root;
    root.write(std::string("seawifs/") + infoFile, bandsFile(tenBands));
    root.write(std::string("modis/aqua/") + infoFile, bandsFile({"412", "443", "469", "488", "531", "547", "555",
                                                                  "645", "667", "678", "748", "859", "869", "1240",
                                                                  "2130", "3750", "3959", "4050", "6715", "7325",
                                                                  "8550", "11030", "12020", "13335"}));
    root.write("common/product.xml", "<products><product name='Rrs'><paramDesignator>visible</paramDesignator>"
                                     "<category>Reflectance</category><algorithm><description>Rrs at %d nm"
                                     "</description></algorithm></product></products>");
    auto residentBytes = [] {
        // The first two fields of statm are the total and the resident size, both in pages, hence
        // the multiplication by the page size.
        std::ifstream statm("/proc/self/statm");
        size_t size = 0, resident = 0;
        statm >> size >> resident;
        return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
    };
    productInfo_str *record = allocateProductInfo();
    const int32_t sensors[] = {0, 7};
    // The initialisers run from left to right, so sensor 7 is the one held afterwards and the
    // loop's first lookup, for sensor 0, already switches.
    int32_t *firstWaves[2] = {deliver<int32_t>(0, "iwave"), deliver<int32_t>(7, "iwave")};
    size_t startBytes = 0;
    int misses = 0, newArrays = 0;
    // The first 1000 rounds let the heap settle and the next 100000 are measured. The sensor
    // changes with each round.
    for (int lookup = 0; lookup < 101000; lookup++) {
        if (lookup == 1000)
            startBytes = residentBytes(); // after the first of each, once the heap has settled
        int which = lookup % 2;
        // Failures are added up and checked once after the loop, which spares an assertion in each
        // of the 101000 rounds.
        misses += findProductInfo("Rrs_443", sensors[which], record) != 1;
        newArrays += deliver<int32_t>(sensors[which], "iwave") != firstWaves[which];
    }
    size_t endBytes = residentBytes();
    freeProductInfo(record);
    EXPECT_EQ(misses, 0);
    EXPECT_EQ(newArrays, 0) << "every switch installs the set read before";
    // A sanitizer's or valgrind's allocator holds freed blocks back on
    // purpose, so the resident size says nothing of the library there.
    if (!testsupport::builtWithAddressSanitizer() && !testsupport::runningUnderValgrind()) {
        // One mebibyte over 100000 lookups is about 10 bytes each, so losing even a small block at
        // every switch would exceed it.
        EXPECT_LT(endBytes, startBytes + (1u << 20)) << "grew by " << (endBytes - startBytes) << " bytes";
    }
}

// An exit handler that a host registered before the first load still reads
// valid arrays after the last load: the band store is never destroyed.
TEST(RdsensorinfoDeathTest, ArraysStayValidInExitHandlers) {
    testsupport::DataRoot root;
    root.write(std::string("seawifs/") + infoFile, bandsFile(tenBands));
    root.write(std::string("octs/") + infoFile, bandsFile({"380", "5000"}));
    // Static because the exit handler is a lambda without captures, as atexit takes a plain
    // function pointer.
    static const int32_t *heldWaves = nullptr;
    // Exit handlers run in reverse order of registration. This one is registered before the first
    // load, so it runs after any clean-up that the loads themselves registered, the moment at
    // which a destroyed store would show.
    EXPECT_EXIT(
        {
            atexit([] {
                for (int band = 0; band < 10; band++)
                    fprintf(stderr, "%d ", heldWaves[band]);
            });
            heldWaves = deliver<int32_t>(0, "iwave");
            deliver<int32_t>(2, "iwave"); // the last load
            exit(0);
        },
        ::testing::ExitedWithCode(0), "^412 443 490 555 670 765 865 4000 4050 10800 $");
}

TEST(Rdsensorinfo, LaterCountsDecideTheBands) {
    testsupport::DataRoot root;
    // The file begins with a count of 4 and the extra line states another. With 2, only 412 and
    // 443 remain, giving 2, 0 and 2. With 40, the arrays still have the 4 places of the first
    // count: 412, 443 and 865 make 3, 4000 makes 1, and Lambda(5) has no place to go.
    struct Case { const char *more; int32_t nbands, nbandsir, nbandsvis; } cases[] = {
        {"Nbands = 2\n", 2, 0, 2},
        {"Nbands = 0\n", 0, 0, 0},
        {"Nbands = -2\n", 0, -2, 0},
        {"Nbands = 40\nLambda(5) = 4000\n", 3, 1, 2}, // no more bands than the arrays hold
    };
    int32_t sensorId = 0;
    for (const Case &c : cases) {
        // The library's own function supplies the directory name, so the test need not repeat the
        // names for these sensor numbers.
        root.write(std::string(sensorId2SensorDir(sensorId)) + "/" + infoFile,
                   bandsFile({"412", "443", "865", "4000"}, c.more));
        EXPECT_EQ(rdsensorinfo(sensorId, 0, "Nbands", nullptr), c.nbands) << c.more;
        EXPECT_EQ(rdsensorinfo(sensorId, 0, "NbandsIR", nullptr), c.nbandsir) << c.more;
        EXPECT_EQ(rdsensorinfo(sensorId, 0, "NbandsVIS", nullptr), c.nbandsvis) << c.more;
        sensorId += 2; // 0, 2, 4, 6: each case a sensor of its own
    }
}

TEST(Rdsensorinfo, VerboseLoadPrintsTheBandTable) {
    testsupport::DataRoot root;
    // A number in brackets can be a band number or a wavelength: Tau_r(413) reaches the band at
    // 412.5, whose wavelength rounds to 413, and its 0.3185 appears in the row of band 0.
    root.write(std::string("modis/aqua/") + infoFile,
               bandsFile({"412.5", "11000", "443"}, "F0(1) = 173.004\nTau_r(413) = 0.3185\nk_oz(1) = 0.00025\n"
                                                  "k_no2(1) = 6e-19\nt_co2(1) = 0.9999\nawhite(1) = 0.5\n"
                                                  "aw(1) = 0.00469\nbbw(1) = 0.0033\n"));
    root.write(std::string("octs/") + infoFile, bandsFile({"3500", "412"}));
    root.write(std::string("czcs/") + infoFile, bandsFile({"443"}));
    const std::string header = "  Bnd   Lam       Fo    Tau_r     k_oz    k_no2    t_co2   awhite       aw      bbw\n";
    // The upper table ends at the first band above 3000. For sensor 7, 443 comes after 11000 and
    // so is listed in the lower table. The czcs file gives no coefficients, and its row shows the
    // defaults: 1 for k_no2 and t_co2, 0 for the others.
    struct Case { int32_t sensorId; std::string output; } cases[] = {
        {7, "\nLoading characteristics for MODISA\n"
            "Opening sensor information file " + root.file("modis/aqua/zelta_sensor_info.dat") + "\n" + header +
            "    0  412.500  173.004 3.185e-01 2.500e-04 6.000e-19 9.999e-01 5.000e-01 4.690e-03 3.300e-03\n"
            "\n"
            "  Bnd   Lam\n"
            "    1 11000.000\n"
            "    2  443.000\n"
            "\n"},
        // The first band above 3000: no reflective rows.
        {2, "\nLoading characteristics for OCTS\n"
            "Opening sensor information file " + root.file("octs/zelta_sensor_info.dat") + "\n" + header +
            "\n"
            "  Bnd   Lam\n"
            "    0 3500.000\n"
            "    1  412.000\n"
            "\n"},
        // No emissive bands: two empty lines.
        {5, "\nLoading characteristics for CZCS\n"
            "Opening sensor information file " + root.file("czcs/zelta_sensor_info.dat") + "\n" + header +
            "    0  443.000    0.000 0.000e+00 0.000e+00 1.000e+00 1.000e+00 0.000e+00 0.000e+00 0.000e+00\n"
            "\n\n"},
        // A failing load: the loading message comes first.
        {10, "\nLoading characteristics for MERIS\n"},
    };
    want_verbose = 1;
    for (const Case &c : cases) {
        CaptureStdout();
        CaptureStderr();
        // The cases use different sensors because one already held would print nothing.
        rdsensorinfo(c.sensorId, 0, "Nbands", nullptr);
        GetCapturedStderr();
        EXPECT_EQ(GetCapturedStdout(), c.output) << c.sensorId;
    }
    want_verbose = 0;
}

TEST(RdsensorinfoDeathTest, ASensorWithoutDirectoryEndsTheProcess) {
    testsupport::DataRoot root;
    // Tries the first number past the last sensor, a negative one and one far beyond the range.
    for (int32_t sensorId : {ZORACAT_SENSOR_COUNT, -1, 1000}) {
        EXPECT_EXIT(
            {
                testsupport::stdoutToStderr();
                rdsensorinfo(sensorId, 0, "Nbands", nullptr);
            },
            ::testing::ExitedWithCode(1), "^\n -E- Can't find sensor directory for ID " + std::to_string(sensorId) + "\n$");
    }
    // The verbose switch is set in the child only, so it needs no resetting here. The loading
    // message must cope with a number that has no name and print (unknown) before the process
    // ends.
    EXPECT_EXIT(
        {
            testsupport::stdoutToStderr();
            want_verbose = 1;
            rdsensorinfo(ZORACAT_SENSOR_COUNT, 0, nullptr, nullptr);
        },
        ::testing::ExitedWithCode(1), "^\nLoading characteristics for \\(unknown\\)\n\n -E- Can't find sensor directory for ID 38\n$");
}

TEST(RdsensorinfoDeathTest, ArraysThatCannotBeAllocatedFailTheLoad) {
    if (testsupport::builtWithAddressSanitizer())
        GTEST_SKIP() << "the sanitizer's allocator does not return null";
    if (testsupport::runningUnderValgrind())
        GTEST_SKIP() << "valgrind's allocator does not fail under an address-space limit";
    testsupport::DataRoot root;
    root.write(std::string("seawifs/") + infoFile, bandsFile(tenBands));
    root.write(std::string("octs/") + infoFile, "Nbands = 100000\n");
    // Sensor 0 is loaded before the limit is set, so only the second load runs short. The limit
    // applies to the child alone. Its exit code is 0 only if the load failed without delivering an
    // address and sensor 0 still answers with the same array and 7 bands.
    EXPECT_EXIT(
        {
            testsupport::stdoutToStderr();
            int32_t *held = deliver<int32_t>(0, "iwave");
            // The largest count a file may give needs 14 MB: allow 4.
            testsupport::limitAddressSpace(testsupport::addressSpaceBytes() + (4u << 20));
            void *address = nullptr;
            bool failed = rdsensorinfo(2, 0, "iwave", &address) == -1 && address == nullptr;
            bool kept = deliver<int32_t>(0, "iwave") == held && rdsensorinfo(0, 0, nullptr, nullptr) == 7;
            fflush(stdout);
            exit(failed && kept ? 0 : 2);
        },
        ::testing::ExitedWithCode(0), "^-E- rdsensorinfo.cpp: error allocating space for 100000 bands in sensor info.\n$");
}
