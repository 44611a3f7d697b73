/*
 * Makes published content in memory: gzip-compressed tar archives, the records that describe them,
 * and the signed body a server hands out. Archive turns entries into bytes, Package records the
 * size and SHA-256 of those bytes, Manifest gathers the packages, and Signed wraps the manifest's
 * JSON with a signature by the fixture's key. Paths and link targets are not checked, so tests can
 * build hostile archives. Package needs the same bytes that are later served, or size and hash
 * will not match.
 */
#include "tests/support/ContentFixture.h"

#include "protocol/records/RecordJson.h"
#include "protocol/records/SignedManifest.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace pixora {
namespace {

// libarchive calls this for each block of output; user is the string that Archive passes to
// archive_write_open2. Returning the full size reports the block as consumed, while a smaller
// number would mean a partial write.
la_ssize_t Append(archive*, void* user, const void* data, size_t size) {
    static_cast<std::string*>(user)->append(static_cast<const char*>(data), size);
    return static_cast<la_ssize_t>(size);
}

} // namespace

std::string ContentFixture::Archive(const std::vector<Entry>& entries) {
    std::string out;
    std::unique_ptr<archive, int (*)(archive*)> writer(archive_write_new(), archive_write_free);
    archive_write_set_format_pax_restricted(writer.get());
    archive_write_add_filter_gzip(writer.get());
    // A last block of 1 byte turns off padding, so the archive ends where the gzip stream ends.
    archive_write_set_bytes_in_last_block(writer.get(), 1);
    archive_write_open2(writer.get(), &out, nullptr, Append, nullptr, nullptr);
    for (const Entry& e : entries) {
        std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(),
                                                                       archive_entry_free);
        archive_entry_set_pathname(entry.get(), e.path.c_str());
        switch (e.kind) {
        case Entry::Kind::File:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_perm(entry.get(), 0644);
            // The tar header stores the size, so it has to be set before the header is written,
            // and it must equal the number of bytes written after it.
            archive_entry_set_size(entry.get(), static_cast<la_int64_t>(e.data.size()));
            break;
        case Entry::Kind::Folder:
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            archive_entry_set_perm(entry.get(), 0755);
            break;
        case Entry::Kind::Symlink:
            // For both kinds of link, data holds the target, and no content follows the header.
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_symlink(entry.get(), e.data.c_str());
            break;
        case Entry::Kind::Hardlink:
            // A hard link has no file type of its own in tar: it is a regular entry with a link
            // target.
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_hardlink(entry.get(), e.data.c_str());
            break;
        }
        archive_write_header(writer.get(), entry.get());
        if (e.kind == Entry::Kind::File)
            archive_write_data(writer.get(), e.data.data(), e.data.size());
    }
    // Closing writes the end of the tar and gzip streams into out. It must come before the return,
    // since the writer's own cleanup would run only after the result is made.
    archive_write_close(writer.get());
    return out;
}

ContentPackage ContentFixture::Package(const std::string& name, const std::string& archive, bool optional,
                                       const std::string& file) {
    ContentPackage p;
    p.name = name;
    // Without a file name, "main" becomes "main.tar.gz".
    p.file = file.empty() ? name + ".tar.gz" : file;
    p.size = static_cast<int32_t>(archive.size());
    // Size and hash cover the compressed archive as it is downloaded, not the files inside it.
    p.sha256 = ContentSignature::Sha256Hex(archive);
    p.optional = optional;
    return p;
}

ContentManifest ContentFixture::Manifest(const std::string& version, std::vector<ContentPackage> packages,
                                         int minBuild, const std::string& notes) {
    ContentManifest m;
    m.content_version = version;
    m.min_build = minBuild;
    m.notes = notes;
    m.packages = std::move(packages);
    return m;
}

std::string ContentFixture::Signed(const ContentManifest& manifest) const {
    SignedManifest s;
    // The manifest is kept as text, and that same string is signed and sent, so a reader can check
    // the signature without writing the JSON again.
    s.manifest = RecordJson::Write(manifest);
    s.signature = ContentSignature::Sign(s.manifest, key.secretKey).value_or("");
    return RecordJson::Write(s);
}

} // namespace pixora
