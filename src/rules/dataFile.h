// Opening and reading the data files: every file that the library, the
// handle interface and the checker read (catalogue, alias files,
// characteristics files, keyword file) goes through here.
//
// A data file is read only when it is a regular file no larger than
// maxDataFileSize.  The path is examined first (stat) and opened without
// blocking (O_NONBLOCK, so a FIFO cannot hang the open), then examined again
// through the open descriptor (fstat), so a directory, FIFO, socket or
// device is never read, and a huge file is refused before any of it is
// read.  The outcome tells a file that is absent (ENOENT: the only case in
// which a reader may fall back to another file) from one that is there but
// cannot be read, with the real reason.  Nothing here prints or keeps state;
// every call is safe from any thread.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

namespace zoracat {

// The largest data file read: 256 MiB.  No real data file comes near it
// (a catalogue of every product runs to a few hundred KB), while reading
// /dev/zero or a runaway file whole would take all memory.
inline constexpr std::uint64_t maxDataFileSize = std::uint64_t(256) << 20;

// What a regular file's identity and content look like from the file
// system: the same device, inode, size and modification time mean the same
// file, unchanged (for a reader that keeps what it read).
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    struct timespec modified = {0, 0};

    bool operator==(const FileIdentity &other) const;
    bool operator!=(const FileIdentity &other) const { return !(*this == other); }
};

FileIdentity identityOf(const struct stat &status);

// One data file, open for reading or refused.  Move-only; closes its
// descriptor when it goes.
class DataFile {
public:
    enum class Status {
        ok,         // a regular file within the limit, open for reading
        absent,     // nothing at the path (ENOENT)
        cannotOpen, // there, but it cannot be examined or opened: no permission, a symbolic link loop, ...
        notRegular, // a directory, FIFO, socket or device: never opened for reading
        tooLarge,   // larger than maxDataFileSize: never read
        readFailed, // a read of the open file failed
    };

    // Examines and opens path.
    static DataFile open(const std::string &path);

    DataFile(DataFile &&other) noexcept;
    DataFile &operator=(DataFile &&other) noexcept;
    DataFile(const DataFile &) = delete;
    DataFile &operator=(const DataFile &) = delete;
    ~DataFile();

    Status status() const { return status_; }
    bool isOpen() const { return status_ == Status::ok; }
    bool isAbsent() const { return status_ == Status::absent; }
    const std::string &path() const { return path_; }

    // The errno of the failing system call (ENOENT when absent); 0 when no
    // call failed (ok, notRegular, tooLarge).
    int error() const { return error_; }

    // Why the file cannot be read, as one capitalised phrase that stands
    // alone or after "PATH: ": strerror's text for a failing call ("No such
    // file or directory", "Permission denied", "Too many levels of symbolic
    // links"), "Is a directory", "Is a FIFO, not a regular file" (also
    // "a socket", "a character device", "a block device"), "Is larger than
    // the 256 MiB limit".  Empty when ok.
    const std::string &reason() const { return reason_; }

    // The open file's identity (ok only).
    const FileIdentity &identity() const { return identity_; }

    // Reads the whole file from its start into text (replacing what text
    // held), leaving room in text for one more byte (a parser's terminating
    // zero) unless the file grew while it was read.  False on failure: the
    // status becomes readFailed, or tooLarge for a file that grew past the
    // limit while it was read; text is then empty.  The file stays open
    // either way.
    bool readAll(std::string &text);

    // Hands the open file over as a stream for reading by lines from its
    // start; the caller closes it with fclose.  Null when the file is not
    // open, was handed over already, or no stream can be made (status
    // readFailed then).
    FILE *releaseStream();

private:
    DataFile() = default;
    void fail(Status status, int error, std::string reason);
    void close();

    Status status_ = Status::absent;
    int error_ = 0;
    std::string reason_;
    std::string path_;
    FileIdentity identity_;
    int descriptor_ = -1;
};

// Opens path and reads it whole into text: the returned file tells how it
// went (isOpen() on success, then already read).
DataFile readDataFile(const std::string &path, std::string &text);

// strerror(error), safe from any thread.
std::string errorText(int error);

} // namespace zoracat
