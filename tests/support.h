// Helpers shared by the test suites: temporary data roots and output capture.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <fcntl.h>
#include <grp.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

// UTF-8 text (one- and two-byte sequences) in UTF-16, little-endian, after
// its byte order mark: a file that the XML parser converts before it parses.
inline std::string utf16le(const std::string &text) {
    std::string converted = "\xff\xfe";
    for (std::size_t i = 0; i < text.size(); i++) {
        unsigned code = static_cast<unsigned char>(text[i]);
        if ((code & 0xe0) == 0xc0 && i + 1 < text.size())
            code = ((code & 0x1f) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3f);
        converted += static_cast<char>(code & 0xff);
        converted += static_cast<char>(code >> 8);
    }
    return converted;
}

// A fresh directory under the system's temporary directory, removed with
// the object.  Files are written relative to it.
class TempDir {
public:
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zoracat-test-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return path_; }

    // Lets other users traverse the directory and read what it holds (made
    // 0700 by mkdtemp), for a part of a test that runs unprivileged.
    void openToOthers() const { chmod(path_.c_str(), 0755); }

    std::string file(const std::string &relative) const { return path_ + "/" + relative; }

    // Writes text to a file below the directory, creating its directories.
    std::string write(const std::string &relative, const std::string &text) const {
        std::filesystem::path target = file(relative);
        std::filesystem::create_directories(target.parent_path());
        std::ofstream(target, std::ios::binary) << text;
        return target.string();
    }

private:
    std::string path_;
};

// A temporary data root that ZORADATAROOT points at while it lives.
class DataRoot : public TempDir {
public:
    DataRoot() { setenv("ZORADATAROOT", path().c_str(), 1); }
    ~DataRoot() { unsetenv("ZORADATAROOT"); }
};

// For death tests of messages printed on standard output: gtest matches the
// dying process's standard error, so send standard output there first.
inline void stdoutToStderr() {
    fflush(stdout);
    dup2(2, 1);
}

// True in a build with AddressSanitizer, whose allocator ends the process
// instead of returning null when memory cannot be had.
inline bool builtWithAddressSanitizer() {
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

// True in a build with ThreadSanitizer, whose shadow memory leaves no room
// under an address-space limit.
inline bool builtWithThreadSanitizer() {
#if defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
    return true;
#endif
#endif
    return false;
}

// True under valgrind, whose allocator serves requests from its own
// reserve: an address-space limit does not make them fail there.
inline bool runningUnderValgrind() {
    const char *preload = getenv("LD_PRELOAD");
    return preload != nullptr && std::string(preload).find("vgpreload") != std::string::npos;
}

} // namespace testsupport

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZORACAT_TEST_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define ZORACAT_TEST_SANITIZER_ALLOCATOR 1
#endif
#endif
#ifdef ZORACAT_TEST_SANITIZER_ALLOCATOR
// The sanitizers' allocator interface (GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes(void);
#endif

namespace testsupport {

// The bytes of heap this process holds now, as its allocator counts them
// (the sanitizers' own allocator in a sanitizer build; 0 under valgrind,
// whose allocator glibc does not see): for tests that a loop of calls keeps
// memory flat.
inline size_t heapBytesInUse() {
#ifdef ZORACAT_TEST_SANITIZER_ALLOCATOR
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// The bytes by which the heap grew over times calls of step, after a first
// call that fills what is filled once (0 when it shrank).
template <typename Step> size_t heapGrowth(int times, Step step) {
    step();
    const size_t before = heapBytesInUse();
    for (int i = 0; i < times; i++)
        step();
    const size_t after = heapBytesInUse();
    return after > before ? after - before : 0;
}

// The size of this process's address space, from /proc.
inline size_t addressSpaceBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    statm >> pages;
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// Limits the address space of the current process (a death-test child), so
// that a large allocation fails instead of succeeding lazily.
inline void limitAddressSpace(rlim_t bytes) {
    struct rlimit limit = {bytes, bytes};
    setrlimit(RLIMIT_AS, &limit);
}

// Runs the rest of the current process (a death-test child) as the
// unprivileged user and group 65534 with no supplementary groups, as
// `setpriv --reuid=65534 --regid=65534 --clear-groups` would, when it runs
// as root: root reads every file, so a test of an unreadable file must not
// run as root.  For any other user it changes nothing (such a user cannot
// read a file without read permission anyway).  Files the process must
// still reach need to be open to others (see TempDir::openToOthers).
inline void becomeUnprivileged() {
    if (geteuid() != 0)
        return;
    const uid_t nobody = 65534;
    if (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0 ||
        setresuid(nobody, nobody, nobody) != 0)
        std::abort();
}

// Things that stand at a data file's path but cannot be read as one, each
// with the reason a reader gives.  "no read permission" needs a process
// that is not root (becomeUnprivileged), and so does every case once the
// data root is opened to others and the reader runs unprivileged.
struct UnreadableKind {
    const char *kind;
    const char *reason;
};

inline const std::vector<UnreadableKind> &unreadableKinds() {
    static const std::vector<UnreadableKind> kinds = {
        {"no read permission", "Permission denied"},
        {"symbolic link loop", "Too many levels of symbolic links"},
        {"directory", "Is a directory"},
        {"FIFO", "Is a FIFO, not a regular file"},
        {"device", "Is a character device, not a regular file"},
        {"too large", "Is larger than the 256 MiB limit"},
    };
    return kinds;
}

// Makes something of that kind at path (whose directory exists), replacing
// what stood there.
inline void makeUnreadable(const std::string &path, const std::string &kind) {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    bool made = true;
    if (kind == "no read permission") {
        std::ofstream(path) << "Nbands = 1\n";
        made = chmod(path.c_str(), 0) == 0;
    } else if (kind == "symbolic link loop") {
        made = symlink(path.c_str(), path.c_str()) == 0;
    } else if (kind == "directory") {
        made = mkdir(path.c_str(), 0755) == 0;
    } else if (kind == "FIFO") {
        made = mkfifo(path.c_str(), 0644) == 0;
    } else if (kind == "device") {
        made = symlink("/dev/zero", path.c_str()) == 0;
    } else if (kind == "too large") {
        int file = open(path.c_str(), O_WRONLY | O_CREAT, 0644); // sparse: claims no disk
        made = file >= 0 && ftruncate(file, (off_t(256) << 20) + 1) == 0;
        if (file >= 0)
            close(file);
    } else {
        made = false;
    }
    if (!made)
        std::abort();
}

#ifdef ZORACAT_TEST_DATA
inline std::string testData(const std::string &relative) { return std::string(ZORACAT_TEST_DATA) + "/" + relative; }
#endif

// A regular expression that matches exactly text, from start to end (for
// the messages of death tests).
inline std::string exactly(const std::string &text) {
    std::string pattern = "^";
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern + "$";
}

// message with its "@" (if any) replaced by path.
inline std::string withPath(std::string message, const std::string &path) {
    size_t at = message.find('@');
    if (at != std::string::npos)
        message.replace(at, 1, path);
    return message;
}

} // namespace testsupport
