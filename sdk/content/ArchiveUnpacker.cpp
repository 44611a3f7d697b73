/*
 * Unpacks a tar archive held in memory, plain or gzip-compressed, into a destination folder.
 * Unpack walks the entries in archive order and turns each name into a relative path with
 * InsidePath; link targets go through the same check. It then makes the folder, link or file. The
 * first problem ends the run with a message in error, and what was unpacked until then stays on
 * disk, so the caller has to deal with a partly filled folder.
 */
#include "sdk/content/ArchiveUnpacker.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>
#include <optional>

namespace pixora {
namespace {

namespace fs = std::filesystem;

// Lets unique_ptr free the reader on every way out of Unpack.
struct ReaderDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};

// Shown in messages: the entry's name, cut short, control characters as "?".
std::string Shown(std::string_view name) {
    std::string shown(name.substr(0, 120));
    for (char& c : shown)
        c = static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    return "\"" + shown + "\"";
}

class FileOut {
public:
    // O_EXCL makes the open fail when the name already exists, even as a symbolic link. So an
    // entry can neither overwrite an earlier file nor write through a link placed at its own name.
    explicit FileOut(const fs::path& path)
        : fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)) {}
    ~FileOut() {
        if (fd >= 0)
            ::close(fd);
    }
    bool Open() const { return fd >= 0; }
    bool Write(const char* data, size_t size) {
        while (size > 0) {
            // write may take only part of the data, so the loop goes on with the rest; a result of
            // 0 counts as failure and cannot loop forever.
            ssize_t n = ::write(fd, data, size);
            if (n <= 0)
                return false;
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }
    bool Close() {
        int result = ::fsync(fd) | ::close(fd);
        // Marks the descriptor as gone, so the destructor does not close a number that may by then
        // belong to another file.
        fd = -1;
        return result == 0;
    }

private:
    int fd;
};

// libarchive's message for its last failure; it has none for some.
std::string ErrorText(archive* a) {
    const char* text = archive_error_string(a);
    return text ? text : "no reason given";
}

} // namespace

// Gives the path without its empty and "." parts, or nothing if it is absolute, has a ".." part or
// names no entry at all. "a/./b/" becomes "a/b"; "./" gives nothing. "a/../b" is refused although
// it would end up inside, since with links on the way ".." need not lead back to where the text
// suggests.
std::optional<fs::path> ArchiveUnpacker::InsidePath(std::string_view path) {
    if (path.empty() || path.front() == '/')
        return std::nullopt;
    fs::path inside;
    for (const fs::path& part : fs::path(path)) {
        const std::string name = part.string();
        if (name == "..")
            return std::nullopt;
        if (name.empty() || name == ".")
            continue;
        inside /= part;
    }
    if (inside.empty())
        return std::nullopt;
    return inside;
}

bool ArchiveUnpacker::Unpack(std::string_view bytes, const fs::path& dest, std::string& error,
                             Limits limits) {
    std::unique_ptr<archive, ReaderDeleter> reader(archive_read_new());
    archive_read_support_filter_gzip(reader.get());
    archive_read_support_filter_none(reader.get());
    archive_read_support_format_tar(reader.get());
    archive_read_support_format_gnutar(reader.get());
    if (archive_read_open_memory(reader.get(), bytes.data(), bytes.size()) != ARCHIVE_OK) {
        error = "not a content archive: " + ErrorText(reader.get());
        return false;
    }
    // Both totals run over the whole archive, not per file.
    uint64_t written = 0;
    size_t entries = 0;
    archive_entry* entry = nullptr;
    for (;;) {
        int next = archive_read_next_header(reader.get(), &entry);
        if (next == ARCHIVE_EOF)
            return true;
        if (next != ARCHIVE_OK) {
            error = "the archive is broken: " + ErrorText(reader.get());
            return false;
        }
        // Each header counts, also a skipped top folder: with maxEntries 3, the fourth header ends
        // the run.
        if (++entries > limits.maxEntries) {
            error = "the archive holds more than " + std::to_string(limits.maxEntries) + " entries";
            return false;
        }
        const char* rawName = archive_entry_pathname(entry);
        std::string_view name = rawName ? rawName : "";
        // InsidePath gives nothing both for a bad path and for the top folder, so the next test
        // tells them apart: a folder named only with dots and slashes, not absolute and without
        // "..", is skipped. An empty name is refused.
        std::optional<fs::path> inside = InsidePath(name);
        // The archive's own top folder ("./") is the destination itself.
        if (!inside && archive_entry_filetype(entry) == AE_IFDIR && !name.empty() &&
            name.find_first_not_of("./") == std::string_view::npos && name.front() != '/' &&
            name.find("..") == std::string_view::npos)
            continue;
        if (!inside) {
            error = "refused entry " + Shown(name) + ": its path leaves the content folder";
            return false;
        }
        const fs::path target = dest / *inside;
        std::error_code ec;
        // An archive may list a file without listing its folder first, so parents are made as
        // needed.
        fs::create_directories(target.parent_path(), ec);
        if (ec) {
            error = "cannot make the folder of " + Shown(name) + ": " + ec.message();
            return false;
        }
        // A hard link is known by its link field, not by its file type, so it has to be handled
        // before the switch.
        if (const char* hard = archive_entry_hardlink(entry)) {
            std::optional<fs::path> source = InsidePath(hard);
            // The source must already exist under dest, so a link that comes before its file is
            // refused. symlink_status does not follow the last part, so a symbolic link is no
            // valid source either.
            if (!source || !fs::is_regular_file(fs::symlink_status(dest / *source))) {
                error = "refused entry " + Shown(name) + ": a hard link to " + Shown(hard) +
                        ", which is no file of this archive";
                return false;
            }
            fs::create_hard_link(dest / *source, target, ec);
            if (ec) {
                error = "cannot link " + Shown(name) + ": " + ec.message();
                return false;
            }
            continue;
        }
        switch (archive_entry_filetype(entry)) {
        case AE_IFDIR:
            // A folder that already exists, perhaps made as the parent of an earlier entry, is no
            // error.
            fs::create_directories(target, ec);
            if (ec) {
                error = "cannot make the folder " + Shown(name) + ": " + ec.message();
                return false;
            }
            break;
        case AE_IFLNK: {
            const char* rawLink = archive_entry_symlink(entry);
            std::string_view link = rawLink ? rawLink : "";
            // A relative target without ".." can only lead further into the
            // folder, whatever other links it passes through.
            if (!InsidePath(link)) {
                error = "refused entry " + Shown(name) + ": its link target " + Shown(link) +
                        " leaves the content folder";
                return false;
            }
            // The link keeps its text as given in the archive. Its target need not exist yet, so a
            // link may come before the file it names.
            fs::create_symlink(fs::path(link), target, ec);
            if (ec) {
                error = "cannot make the link " + Shown(name) + ": " + ec.message();
                return false;
            }
            break;
        }
        case AE_IFREG: {
            FileOut out(target);
            if (!out.Open()) {
                error = "cannot write " + Shown(name) + " (given twice, or in the way of another entry)";
                return false;
            }
            const void* block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            int read = ARCHIVE_OK;
            while ((read = archive_read_data_block(reader.get(), &block, &size, &offset)) == ARCHIVE_OK) {
                written += size;
                // Checked before the write and on the unpacked bytes, so the block that passes the
                // limit never reaches the disk, however small the compressed archive was.
                if (written > limits.maxBytes) {
                    error = "the archive unpacks to more than " + std::to_string(limits.maxBytes) + " bytes";
                    return false;
                }
                if (!out.Write(static_cast<const char*>(block), size)) {
                    error = "cannot write " + Shown(name);
                    return false;
                }
            }
            // The loop ends on anything but ARCHIVE_OK; only the end of the entry's data counts as
            // success, so a truncated file is not taken as complete.
            if (read != ARCHIVE_EOF) {
                error = "the archive is broken in " + Shown(name) + ": " + ErrorText(reader.get());
                return false;
            }
            // Closed by hand because the destructor ignores errors, and a failure to store the
            // data may show only here.
            if (!out.Close()) {
                error = "cannot write " + Shown(name);
                return false;
            }
            break;
        }
        default:
            // Devices, pipes and other special entries end the whole run instead of being skipped.
            error = "refused entry " + Shown(name) + ": only files, folders and links are content";
            return false;
        }
    }
}

} // namespace pixora
