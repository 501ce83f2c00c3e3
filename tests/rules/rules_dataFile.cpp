// The data-file reader: only regular files within the limit are read, an
// absent file is told from one that cannot be read, and every refusal
// carries its real reason.
#include "rules/dataFile.h"
#include "support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using zoracat::DataFile;

namespace {

using Status = DataFile::Status;

// A listening Unix socket at path, closed with the object.
class SocketFile {
public:
    // Binding is what creates the file system entry of type socket. The descriptor check comes
    // first, so bind is not tried on a failed socket call, and either failure is reported as a
    // test failure without stopping the test.
    explicit SocketFile(const std::string &path) {
        descriptor_ = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // At most one byte less than the array is copied into the zeroed struct, so the last byte
        // stays zero and the path is terminated whatever its length.
        strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (descriptor_ < 0 || bind(descriptor_, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0)
            ADD_FAILURE() << "cannot make a socket at " << path;
    }
    ~SocketFile() { close(descriptor_); }

private:
    int descriptor_ = -1;
};

} // namespace

TEST(DataFile, ReadsOnlyRegularFilesAndSaysWhyNot) {
    testsupport::TempDir dir;
    // The length is given because of the embedded NUL: 4 bytes up to the first newline and 9 for
    // the second line make 13. Without it the string would end after "a", and a reader that stops
    // at a NUL would go unnoticed.
    std::string text("a\0b\nline two\n", 13);
    dir.write("regular.txt", text);
    // A regular file used as a directory: "plain/file/below" in the table then fails with ENOTDIR,
    // which counts as cannotOpen and not as absent.
    dir.write("plain/file", "x");
    ASSERT_EQ(mkdir(dir.file("directory").c_str(), 0755), 0);
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0644), 0); // no writer: a blocking open would wait forever
    // The two links point at each other, so resolving either one ends in ELOOP. Link targets are
    // relative to the directory that holds the link.
    ASSERT_EQ(symlink("loop-b", dir.file("loop-a").c_str()), 0);
    ASSERT_EQ(symlink("loop-a", dir.file("loop-b").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", dir.file("dangling").c_str()), 0);
    ASSERT_EQ(symlink("regular.txt", dir.file("link").c_str()), 0);
    SocketFile socketFile(dir.file("socket"));
    // Sparse, so the test claims no disk: one byte over the limit.
    int big = open(dir.file("big").c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(big, 0);
    ASSERT_EQ(ftruncate(big, static_cast<off_t>(zoracat::maxDataFileSize) + 1), 0);
    close(big);

    // The error field holds an errno value only where opening failed (absent, cannotOpen). A file
    // refused for its type or size has error 0, and its reason is then the reader's own text.
    struct Case {
        std::string path;
        Status status;
        int error;
        const char *reason;
    } cases[] = {
        {dir.file("regular.txt"), Status::ok, 0, ""},
        {dir.file("link"), Status::ok, 0, ""},
        {dir.file("missing"), Status::absent, ENOENT, "No such file or directory"},
        {dir.file("dangling"), Status::absent, ENOENT, "No such file or directory"},
        {"", Status::absent, ENOENT, "No such file or directory"},
        {dir.file("plain/file/below"), Status::cannotOpen, ENOTDIR, "Not a directory"},
        {dir.file("loop-a"), Status::cannotOpen, ELOOP, "Too many levels of symbolic links"},
        {dir.file("directory"), Status::notRegular, 0, "Is a directory"},
        {dir.file("fifo"), Status::notRegular, 0, "Is a FIFO, not a regular file"},
        {dir.file("socket"), Status::notRegular, 0, "Is a socket, not a regular file"},
        {"/dev/zero", Status::notRegular, 0, "Is a character device, not a regular file"},
        {dir.file("big"), Status::tooLarge, 0, "Is larger than the 256 MiB limit"},
    };
    for (const Case &c : cases) {
        // The old content shows that a refused read empties the string instead of leaving it as it
        // was. Both ok cases lead to regular.txt, one through the link, so one expected text
        // serves them.
        std::string read = "stale";
        DataFile file = zoracat::readDataFile(c.path, read);
        EXPECT_EQ(file.status(), c.status) << c.path;
        EXPECT_EQ(file.isAbsent(), c.status == Status::absent) << c.path;
        EXPECT_EQ(file.error(), c.error) << c.path;
        EXPECT_EQ(file.reason(), c.reason) << c.path;
        EXPECT_EQ(file.path(), c.path);
        EXPECT_EQ(read, c.status == Status::ok ? text : "") << c.path;
    }
}

TEST(DataFile, AFileWithoutReadPermissionCannotBeOpened) {
    testsupport::TempDir dir;
    dir.openToOthers();
    std::string locked = dir.write("locked.txt", "secret");
    // Mode 0 does not stop root from reading, so the check has to run in a process that has given
    // up its privileges.
    chmod(locked.c_str(), 0);
    // The block runs in a child process, so the loss of privileges does not reach the other tests.
    // Both the exit code and the text on stderr must match: 2 is the number of cannotOpen, 13 is
    // EACCES.
    EXPECT_EXIT(
        {
            testsupport::becomeUnprivileged();
            DataFile file = DataFile::open(locked);
            fprintf(stderr, "%d %d %s", static_cast<int>(file.status()), file.error(), file.reason().c_str());
            exit(file.status() == Status::cannotOpen && file.error() == EACCES ? 0 : 1);
        },
        testing::ExitedWithCode(0), "^2 13 Permission denied$");
}

TEST(DataFile, IdentityFollowsTheFileAndStreamsReadByLine) {
    testsupport::TempDir dir;
    std::string path = dir.write("lines.txt", "first\nsecond\n");
    std::string other = dir.write("other.txt", "first\nsecond\n");
    DataFile file = DataFile::open(path);
    ASSERT_TRUE(file.isOpen());
    // A second open of the same path gives an equal identity, so it belongs to the file and not to
    // the descriptor.
    EXPECT_EQ(file.identity(), DataFile::open(path).identity());
    EXPECT_NE(file.identity(), DataFile::open(other).identity()); // same content, another inode
    EXPECT_EQ(file.identity().size, 13);

    std::string text;
    ASSERT_TRUE(file.readAll(text));
    EXPECT_EQ(text, "first\nsecond\n");
    FILE *stream = file.releaseStream(); // from the start again, whatever was read
    ASSERT_NE(stream, nullptr);
    char line[80];
    ASSERT_NE(fgets(line, sizeof line, stream), nullptr);
    EXPECT_STREQ(line, "first\n");
    // Closing the stream also closes the descriptor it took over, so file must no longer close it.
    fclose(stream);
    EXPECT_EQ(file.releaseStream(), nullptr) << "the stream owns the descriptor now";

    // The same path now holds 19 bytes instead of 13. The old identity is asked for after the
    // descriptor was closed, so it cannot depend on an open file.
    dir.write("lines.txt", "first\nsecond\nthird\n");
    EXPECT_NE(DataFile::open(path).identity(), file.identity());
}
