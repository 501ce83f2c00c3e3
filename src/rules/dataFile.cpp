// Bounded, regular-file-only reads of the data files (see dataFile.h).
#include "rules/dataFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zoracat {

namespace {

// The refusal of a file that is not a regular one, naming what it is.
std::string notRegularReason(mode_t mode) {
    if (S_ISDIR(mode))
        return "Is a directory";
    // Stays null for a type not listed, which then gets the general wording.
    const char *kind = S_ISFIFO(mode)   ? "a FIFO"
                       : S_ISSOCK(mode) ? "a socket"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                                        : nullptr;
    return kind != nullptr ? std::string("Is ") + kind + ", not a regular file" : "Is not a regular file";
}

const char tooLargeReason[] = "Is larger than the 256 MiB limit";

} // namespace

// Device and inode alone would match a file rewritten in place; size and modification time, to the
// nanosecond, tell such a change apart.
bool FileIdentity::operator==(const FileIdentity &other) const {
    return device == other.device && inode == other.inode && size == other.size &&
           modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

FileIdentity identityOf(const struct stat &status) {
    FileIdentity identity;
    identity.device = status.st_dev;
    identity.inode = status.st_ino;
    identity.size = status.st_size;
    identity.modified = status.st_mtim;
    return identity;
}

std::string errorText(int error) {
    char buffer[256];
    // The GNU strerror_r returns its text, in buffer or a static string.
    return strerror_r(error, buffer, sizeof buffer);
}

// Failures are recorded in the returned object, not thrown, so a caller has to look at its state
// before reading. The status becomes ok only after both the path and the opened descriptor have
// passed the same tests.
DataFile DataFile::open(const std::string &path) {
    DataFile file;
    file.path_ = path;
    auto failFromErrno = [&file](int error) {
        // A missing file gets its own status, so that callers can treat absence differently from a
        // file that is there but cannot be opened.
        file.fail(error == ENOENT ? Status::absent : Status::cannotOpen, error, errorText(error));
    };
    // Returns true once it has recorded a refusal. The type is tested before the size, which means
    // little for anything but a regular file.
    auto refuse = [&file](const struct stat &status) {
        if (!S_ISREG(status.st_mode)) {
            file.fail(Status::notRegular, 0, notRegularReason(status.st_mode));
            return true;
        }
        // A file of exactly the limit is accepted.
        if (static_cast<std::uint64_t>(status.st_size) > maxDataFileSize) {
            file.fail(Status::tooLarge, 0, tooLargeReason);
            return true;
        }
        return false;
    };

    // Examined before the open, so that no device or socket is opened at
    // all; again after it, since the path may have changed in between.
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        failFromErrno(errno);
        return file;
    }
    if (refuse(status))
        return file;
    int descriptor;
    // O_NONBLOCK keeps the open from waiting for a writer if a FIFO has taken the path's place
    // since stat. O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC keeps
    // the descriptor out of programs started later. A signal only causes another try.
    do
        descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        failFromErrno(errno);
        return file;
    }
    // Stored before the next tests, so that fail closes it when one of them refuses the file.
    file.descriptor_ = descriptor;
    if (fstat(descriptor, &status) != 0) {
        failFromErrno(errno);
        return file;
    }
    if (refuse(status))
        return file;
    file.status_ = Status::ok;
    // Taken from fstat, so it describes the file actually opened, whatever the path names by now.
    file.identity_ = identityOf(status);
    return file;
}

// The assignment first closes what this object holds, so descriptor_ must already be negative when
// it runs.
DataFile::DataFile(DataFile &&other) noexcept { *this = std::move(other); }

DataFile &DataFile::operator=(DataFile &&other) noexcept {
    // Moving an object onto itself would otherwise close its own descriptor.
    if (this != &other) {
        close();
        status_ = other.status_;
        error_ = other.error_;
        reason_ = std::move(other.reason_);
        path_ = std::move(other.path_);
        identity_ = other.identity_;
        descriptor_ = other.descriptor_;
        // Without this both destructors would close the same descriptor number.
        other.descriptor_ = -1;
    }
    return *this;
}

DataFile::~DataFile() { close(); }

void DataFile::close() {
    if (descriptor_ >= 0)
        ::close(descriptor_);
    // Makes a second close do nothing, which the destructor relies on after fail.
    descriptor_ = -1;
}

void DataFile::fail(Status status, int error, std::string reason) {
    close();
    status_ = status;
    error_ = error;
    reason_ = std::move(reason);
}

// Starts from the beginning each time, so it can be called again while the file is open. Any
// failure leaves text empty, closes the file and replaces the status.
bool DataFile::readAll(std::string &text) {
    text.clear();
    if (!isOpen())
        return false;
    if (lseek(descriptor_, 0, SEEK_SET) < 0) {
        // errno is copied before any other call, since errorText or the close in fail could change
        // it.
        int error = errno;
        fail(Status::readFailed, error, errorText(error));
        return false;
    }
    // With room for a terminating zero byte (a parser's, see xmlFile.h).
    text.reserve(static_cast<std::size_t>(identity_.size) + 1);
    char buffer[65536];
    for (;;) {
        ssize_t count = ::read(descriptor_, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            int error = errno;
            text.clear();
            fail(Status::readFailed, error, errorText(error));
            return false;
        }
        if (count == 0)
            return true;
        // Tested before appending, so text never grows past the limit even if the file has grown
        // since its size was taken.
        if (text.size() + static_cast<std::size_t>(count) > maxDataFileSize) {
            text = std::string(); // it grew while it was read: give the memory back
            fail(Status::tooLarge, 0, tooLargeReason);
            return false;
        }
        text.append(buffer, static_cast<std::size_t>(count));
    }
}

FILE *DataFile::releaseStream() {
    // Nothing is recorded here: the earlier status and reason stay as they were.
    if (!isOpen() || descriptor_ < 0)
        return nullptr;
    // Rewinds first, so the stream begins at the start of the file even after readAll.
    FILE *stream = lseek(descriptor_, 0, SEEK_SET) == 0 ? fdopen(descriptor_, "r") : nullptr;
    if (stream == nullptr) {
        int error = errno;
        // A failed fdopen leaves the descriptor open, and fail closes it.
        fail(Status::readFailed, error, errorText(error));
        return nullptr;
    }
    descriptor_ = -1; // the stream owns it now
    return stream;
}

// An empty text can mean an empty file or a failure; only the returned object tells which.
DataFile readDataFile(const std::string &path, std::string &text) {
    DataFile file = DataFile::open(path);
    text.clear();
    if (file.isOpen())
        file.readAll(text);
    return file;
}

} // namespace zoracat
