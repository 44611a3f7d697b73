/*
 * Turns a content folder into signed, downloadable packages. Publish checks the options and reads
 * the key before it writes anything, then lists the main package and the optional ones. Each goes
 * through Pack, which builds a tar.gz in memory; its size and hash go into the manifest and its
 * bytes into the served folder. The manifest is signed and written once every package has
 * succeeded. Failures come back as false with a text in error, and the first one ends the run.
 */
#include "server/content/ContentPublisher.h"

#include "engine/prefs/AtomicFile.h"
#include "protocol/records/ContentSignature.h"
#include "protocol/records/ContentVersion.h"
#include "protocol/records/RecordJson.h"
#include "protocol/records/SignedManifest.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace pixora::server {
namespace {

namespace fs = std::filesystem;

constexpr size_t maxKeyBytes = 4096;
// Limit for one packed file, 67,108,864 bytes. Pack holds each file whole in memory while it adds
// it.
constexpr size_t maxFileBytes = 64 * 1024 * 1024;

// Freeing a writer that is still open also closes it, which can call Append once more. The string
// given to archive_write_open2 must therefore outlive the writer, also on the early returns of
// Pack.
struct WriterDeleter {
    void operator()(archive* a) const { archive_write_free(a); }
};
struct EntryDeleter {
    void operator()(archive_entry* e) const { archive_entry_free(e); }
};

// libarchive's message for its last failure; it has none for some.
std::string ErrorText(archive* a) {
    const char* text = archive_error_string(a);
    return text ? text : "no reason given";
}

// Write callback of libarchive: user is the output string handed to archive_write_open2. Returning
// the full size tells the library that the whole block was taken; a negative value would mean
// failure.
la_ssize_t Append(archive*, void* user, const void* data, size_t size) {
    static_cast<std::string*>(user)->append(static_cast<const char*>(data), size);
    return static_cast<la_ssize_t>(size);
}

// The name becomes part of an archive's file name, so separators, dots and spaces are refused.
// Lengths from 1 to 64 pass.
bool PlainName(const std::string& name) {
    return !name.empty() && name.size() <= 64 && name.front() != '.' &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_';
           });
}

} // namespace

// The public key is handed out only after the secret key has been written, so a caller does not
// end up with a public key whose secret half was lost. Publish strips the newline added here.
bool ContentPublisher::KeyGen(const fs::path& keyFile, std::string& publicKey, std::string& error) {
    std::error_code ec;
    if (fs::exists(keyFile, ec)) {
        error = keyFile.string() + " exists already; it is not replaced";
        return false;
    }
    ContentSignature::KeyPair pair = ContentSignature::GenerateKeyPair();
    if (!AtomicFile::Write(keyFile, pair.secretKey + "\n", 0600, error))
        return false;
    publicKey = pair.publicKey;
    return true;
}

// Collects the file names first and archives them in a second pass. When it returns false, out may
// hold part of an archive and must not be used.
bool ContentPublisher::Pack(const fs::path& dir, const fs::path& skip, std::string& out, std::string& error) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path relative = fs::relative(it->path(), dir);
        // The whole relative path is compared, so skipping "packages" still packs
        // "scenes/packages". Without disable_recursion_pending the iterator would go on into the
        // skipped folder.
        if (!skip.empty() && relative == skip) {
            it.disable_recursion_pending();
            continue;
        }
        // Must come before the is_regular_file test, which follows links and would accept a link
        // to a file.
        if (it->is_symlink()) {
            error = relative.string() + " is a link; content is plain files only";
            return false;
        }
        // Folders get no entry of their own; they show up only in the paths of their files, so an
        // empty folder leaves no trace.
        if (it->is_regular_file())
            files.push_back(relative);
    }
    // The loop ends both at the last entry and at the first error, and only ec tells the two
    // apart. Without this check a half-read folder would be packed as if complete.
    if (ec) {
        error = "cannot read " + dir.string() + ": " + ec.message();
        return false;
    }
    // Directory iteration has no defined order; sorting gives the entries the same order on each
    // run.
    std::sort(files.begin(), files.end());
    std::unique_ptr<archive, WriterDeleter> writer(archive_write_new());
    archive_write_set_format_pax_restricted(writer.get());
    archive_write_add_filter_gzip(writer.get());
    // No padding of the compressed stream to a whole tape block.
    archive_write_set_bytes_in_last_block(writer.get(), 1);
    out.clear();
    if (archive_write_open2(writer.get(), &out, nullptr, Append, nullptr, nullptr) != ARCHIVE_OK) {
        error = "cannot start an archive: " + ErrorText(writer.get());
        return false;
    }
    for (const fs::path& relative : files) {
        AtomicFile::ReadResult read = AtomicFile::Read(dir / relative, maxFileBytes);
        if (read.status != AtomicFile::ReadStatus::Ok) {
            error = "cannot read " + relative.string() + ": " + read.error;
            return false;
        }
        std::unique_ptr<archive_entry, EntryDeleter> entry(archive_entry_new());
        // generic_string writes forward slashes on every platform, as tar paths need.
        archive_entry_set_pathname(entry.get(), relative.generic_string().c_str());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        // A fixed mode, so the permissions of the source files do not reach the archive.
        archive_entry_set_perm(entry.get(), 0644);
        // Tar stores the size in the header ahead of the data, so it has to be known before
        // archive_write_header.
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(read.bytes.size()));
        if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK ||
            archive_write_data(writer.get(), read.bytes.data(), read.bytes.size()) < 0) {
            error = "cannot pack " + relative.string() + ": " + ErrorText(writer.get());
            return false;
        }
    }
    // Closing pushes the rest of the compressed stream through Append; before that, out is
    // incomplete. It is called explicitly because the deleter could not report a failure.
    if (archive_write_close(writer.get()) != ARCHIVE_OK) {
        error = "cannot finish the archive: " + ErrorText(writer.get());
        return false;
    }
    return true;
}

bool ContentPublisher::Publish(const fs::path& servedDir, const fs::path& keyFile, const Options& options,
                               ContentManifest& manifest, std::string& error) {
    if (!ContentVersion::IsValid(options.version)) {
        error = "--version must be whole numbers joined by dots, such as 2 or 1.4";
        return false;
    }
    if (!fs::is_directory(options.source)) {
        error = options.source.string() + " is not a folder";
        return false;
    }
    AtomicFile::ReadResult key = AtomicFile::Read(keyFile, maxKeyBytes);
    if (key.status != AtomicFile::ReadStatus::Ok) {
        error = "cannot read the signing key " + keyFile.string() + " (" + key.error + ")";
        return false;
    }
    // Drops the line end that KeyGen writes, and a carriage return left by an editor, so that only
    // the key text reaches Sign.
    while (!key.bytes.empty() && (key.bytes.back() == '\n' || key.bytes.back() == '\r'))
        key.bytes.pop_back();

    manifest = {};
    manifest.content_version = options.version;
    manifest.min_build = options.minBuild;
    manifest.notes = options.notes;
    struct Source {
        std::string name;
        fs::path dir;
        fs::path skip;
        bool optional;
    };
    // The main package leaves out the top-level packages folder, whose subfolders become packages
    // of their own below.
    std::vector<Source> sources{{"main", options.source, "packages", false}};
    std::error_code ec;
    // With ec given, a packages folder that is missing yields an empty range instead of an
    // exception, and only the main package is published.
    for (const fs::directory_entry& entry : fs::directory_iterator(options.source / "packages", ec)) {
        const std::string name = entry.path().filename().string();
        if (!entry.is_directory() || !PlainName(name)) {
            error = "packages/" + name + " is not a package folder (letters, digits, '-' and '_')";
            return false;
        }
        sources.push_back({name, entry.path(), {}, true});
    }
    // Starts at the second element so that main stays first: main, zoo, art becomes main, art,
    // zoo.
    std::sort(sources.begin() + 1, sources.end(),
              [](const Source& a, const Source& b) { return a.name < b.name; });
    for (const Source& source : sources) {
        std::string archive;
        if (!Pack(source.dir, source.skip, archive, error))
            return false;
        // The manifest keeps the size as int32_t, so anything above 2,147,483,647 bytes would not
        // survive the cast below.
        if (archive.size() > static_cast<size_t>(INT32_MAX)) {
            error = "package " + source.name + " is too large";
            return false;
        }
        ContentPackage package;
        package.name = source.name;
        package.file = source.name + "-" + options.version + ".tar.gz";
        package.size = static_cast<int32_t>(archive.size());
        package.sha256 = ContentSignature::Sha256Hex(archive);
        package.optional = source.optional;
        if (!AtomicFile::Write(servedDir / "packages" / package.file, archive, 0644, error))
            return false;
        manifest.packages.push_back(std::move(package));
    }
    SignedManifest signedManifest;
    // The JSON text is produced once, and that same string is both signed and embedded. Writing
    // the manifest again for either use could give bytes the signature does not cover.
    signedManifest.manifest = RecordJson::Write(manifest);
    std::optional<std::string> signature = ContentSignature::Sign(signedManifest.manifest, key.bytes);
    if (!signature) {
        error = keyFile.string() + " holds no signing key";
        return false;
    }
    signedManifest.signature = *signature;
    return AtomicFile::Write(servedDir / "manifest.json", RecordJson::Write(signedManifest), 0644, error);
}

} // namespace pixora::server
