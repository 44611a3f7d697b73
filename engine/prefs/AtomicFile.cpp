/*
 * Reads and replaces whole files through POSIX calls, reporting failures as a status or a false
 * return with an error text. A write goes to a temporary file beside the target, is flushed and
 * closed, and only then renamed over it, so a failure before the rename leaves the target alone.
 * Descriptors are held by a small owner that closes them on every return path.
 */
#include "engine/prefs/AtomicFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pixora {
namespace {

// Reads errno, so it must run right after the failing call, before another call can change it.
std::string ErrnoText(const char* what, const std::filesystem::path& path) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd(fd) {}
    ~FileDescriptor() {
        if (fd >= 0)
            ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd; }
    // Closes now so the caller sees a close error (a late write-back failure).
    bool Close() {
        int result = ::close(fd);
        // Marks the descriptor as gone, so the destructor does not close a number the system may
        // have reused.
        fd = -1;
        return result == 0;
    }

private:
    int fd;
};

// write may take fewer bytes than asked, so the loop drops what was written and goes on with the
// rest; a signal interruption just retries.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

} // namespace

AtomicFile::ReadResult AtomicFile::Read(const std::filesystem::path& file, size_t maxBytes) {
    // The status starts as Failed, so the early returns below need only set the error.
    ReadResult result;
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) {
        // Just ENOENT counts as Missing, which callers treat as a first run; a permission error,
        // say, is a failure.
        result.status = errno == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
        result.error = ErrnoText("cannot open", file);
        return result;
    }
    struct stat info {};
    // A folder can be opened read-only too, so the type is checked before reading.
    if (::fstat(fd.Get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        result.error = "not a regular file: " + file.string();
        return result;
    }
    char buffer[16 * 1024];
    while (true) {
        ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            result.error = ErrnoText("cannot read", file);
            return result;
        }
        if (n == 0)
            break;
        // Checked before appending, so exactly maxBytes passes and one byte more fails with no
        // partial content returned.
        if (result.bytes.size() + static_cast<size_t>(n) > maxBytes) {
            result.bytes.clear();
            result.error = "larger than " + std::to_string(maxBytes) + " bytes: " + file.string();
            return result;
        }
        result.bytes.append(buffer, static_cast<size_t>(n));
    }
    result.status = ReadStatus::Ok;
    return result;
}

bool AtomicFile::EnsureDirectory(const std::filesystem::path& dir, std::string& error) {
    if (dir.empty())
        return true;
    std::error_code ec;
    if (std::filesystem::is_directory(dir, ec))
        return true;
    // Parents come first, because mkdir makes one level only. The test against its own parent ends
    // the recursion at the root.
    if (dir.has_parent_path() && dir.parent_path() != dir && !EnsureDirectory(dir.parent_path(), error))
        return false;
    // Another process may create the folder after the check above, so EEXIST counts as success.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = ErrnoText("cannot create folder", dir);
        return false;
    }
    return true;
}

bool AtomicFile::Write(const std::filesystem::path& file, std::string_view bytes, mode_t mode,
                       std::string& error) {
    std::filesystem::path dir = file.parent_path();
    if (!EnsureDirectory(dir, error))
        return false;
    // rename replaces a file atomically only within one file system, hence the same folder.
    std::string temp = file.string() + ".tmp-XXXXXX";
    FileDescriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.Get() < 0) {
        error = ErrnoText("cannot create a temporary file beside", file);
        return false;
    }
    // The data must be on disk before the rename, or a crash could leave the new name pointing at
    // incomplete content.
    bool ok = ::fchmod(fd.Get(), mode) == 0 && WriteAll(fd.Get(), bytes) && ::fsync(fd.Get()) == 0;
    if (ok)
        ok = fd.Close();
    if (ok && ::rename(temp.c_str(), file.c_str()) != 0)
        ok = false;
    if (!ok) {
        // The text is built before unlink, which could overwrite errno.
        error = ErrnoText("cannot write", file);
        ::unlink(temp.c_str());
        return false;
    }
    // The rename is durable only once the folder entry is on disk too.
    FileDescriptor dirFd(::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dirFd.Get() >= 0)
        ::fsync(dirFd.Get());
    return true;
}

} // namespace pixora
