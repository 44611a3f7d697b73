/*
 * Keeps installed content in folders under root, with state.toml naming the ones in use. New
 * content is unpacked in a staging folder, moved under a fresh name into versions or packages, and
 * becomes current when the state file is replaced; only then are the folders it supersedes
 * removed. The members mirror the state file and change only after it has been written. At start,
 * Load reads the state and Recover clears what it does not name.
 */
#include "sdk/content/ContentStore.h"

#include "engine/Log.h"
#include "engine/prefs/AtomicFile.h"

#include <sodium.h>
#include <toml++/toml.h>

#include <fcntl.h>
#include <set>
#include <sstream>
#include <unistd.h>

namespace pixora {
namespace {

namespace fs = std::filesystem;

constexpr const char* stateFile = "state.toml";
constexpr size_t maxStateBytes = 64 * 1024;

// A folder name this store made: letters, digits, '-', '_' and '.', not
// starting with a dot. A state file naming anything else is not trusted.
bool PlainName(std::string_view name) {
    // These names are joined to root, so refusing separators and a leading dot keeps a name such
    // as "../x" from leading out of it.
    if (name.empty() || name.size() > 128 || name.front() == '.')
        return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

std::string RandomTag() {
    unsigned char bytes[6];
    randombytes_buf(bytes, sizeof bytes);
    // Two hex digits for each of the 6 bytes and one place for the closing zero: 13 characters.
    char hex[sizeof bytes * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

// Makes a rename inside folder durable before the state file names its result.
void SyncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Done as far as possible: a failure here is not reported and does not stop the commit.
    if (fd < 0)
        return;
    (void)::fsync(fd);
    ::close(fd);
}

std::string Quoted(const std::string& text) {
    std::ostringstream out;
    out << toml::value<std::string>(text);
    return out.str();
}

} // namespace

ContentStore::ContentStore(fs::path root) : root(std::move(root)) {
    // Must come before RandomTag is used; a negative result is a failure, while 1 only means the
    // library was already started.
    if (sodium_init() < 0)
        Log::Error("Content: the crypto library did not start");
    Load();
    // Must follow Load, whose folder and packages decide what is kept.
    Recover();
}

void ContentStore::Load() {
    AtomicFile::ReadResult read = AtomicFile::Read(root / stateFile, maxStateBytes);
    // No state file means nothing was installed yet, which is no error.
    if (read.status == AtomicFile::ReadStatus::Missing)
        return;
    // Clears all three members, because they are filled while the checks still run.
    auto refuse = [&](const std::string& why) {
        Log::Error("Content: " + (root / stateFile).string() + " " + why + "; using the built-in content");
        version = {};
        folder.clear();
        packages.clear();
    };
    if (read.status != AtomicFile::ReadStatus::Ok)
        return refuse("cannot be read (" + read.error + ")");
    toml::table table;
    try {
        table = toml::parse(read.bytes, (root / stateFile).string());
    } catch (const toml::parse_error&) {
        return refuse("is not valid TOML");
    }
    std::string versionText = table["version"].value_or(std::string());
    folder = table["folder"].value_or(std::string());
    version = ContentVersion::Parse(versionText);
    // Version and folder belong together: both absent is valid, one without the other is not.
    if (version.IsEmpty() != folder.empty() || (!folder.empty() && !PlainName(folder)) ||
        (!folder.empty() && !fs::is_directory(root / "versions" / folder)))
        return refuse("names no usable content version");
    if (const toml::table* list = table["packages"].as_table()) {
        for (const auto& [name, value] : *list) {
            std::optional<std::string> dir = value.value<std::string>();
            // One bad package entry refuses the whole state, the version included.
            if (!dir || !PlainName(*dir) || !PlainName(std::string(name.str())) ||
                !fs::is_directory(root / "packages" / *dir))
                return refuse("names a package that is not there");
            packages[std::string(name.str())] = *dir;
        }
    }
}

// Clears what an interrupted run left behind: staging folders, content moved into place but never
// named by the state file, and old folders that were not removed.
void ContentStore::Recover() {
    std::error_code ec;
    fs::remove_all(root / "staging", ec);
    std::set<std::string> keepVersions{folder};
    std::set<std::string> keepPackages;
    for (const auto& [name, dir] : packages)
        keepPackages.insert(dir);
    for (const auto& [area, keep] :
         {std::pair{"versions", &keepVersions}, std::pair{"packages", &keepPackages}}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(root / area, ec)) {
            if (!keep->count(entry.path().filename().string())) {
                std::error_code ignored;
                fs::remove_all(entry.path(), ignored);
            }
        }
    }
}

// The order matters to ContentData::Merge, where later folders win: packages override the version,
// and among packages the later name wins, "beta" over "alpha".
std::vector<fs::path> ContentStore::ActiveFolders() const {
    std::vector<fs::path> folders;
    if (!folder.empty())
        folders.push_back(root / "versions" / folder);
    for (const auto& [name, dir] : packages)
        folders.push_back(root / "packages" / dir);
    return folders;
}

fs::path ContentStore::NewStagingFolder(std::string& error) {
    // Staging lies under root so that Commit can rename it into place, which does not work across
    // file systems. The serial keeps names distinct within a run.
    fs::path staging = root / "staging" / (RandomTag() + "-" + std::to_string(++serial));
    if (!AtomicFile::EnsureDirectory(staging, error))
        return {};
    return staging;
}

void ContentStore::Discard(const fs::path& staging) {
    std::error_code ignored;
    fs::remove_all(staging, ignored);
}

bool ContentStore::CommitVersion(const ContentVersion& newVersion, const fs::path& staging,
                                 std::string& error) {
    // The random tag gives a version installed again its own folder, so the one in use stays whole
    // until the switch.
    std::string newFolder = "v" + newVersion.Text() + "-" + RandomTag();
    return Commit(staging, "versions/" + newFolder, newVersion, newFolder, packages, error);
}

bool ContentStore::CommitPackage(const std::string& name, const fs::path& staging, std::string& error) {
    if (!PlainName(name)) {
        error = "the package name \"" + name.substr(0, 64) + "\" is not a plain name";
        return false;
    }
    std::string newFolder = name + "-" + RandomTag();
    // Worked on as a copy, so packages stays as it was if the commit fails.
    std::map<std::string, std::string> newPackages = packages;
    newPackages[name] = newFolder;
    return Commit(staging, "packages/" + newFolder, version, folder, std::move(newPackages), error);
}

bool ContentStore::Commit(const fs::path& staging, const std::string& area, ContentVersion newVersion,
                          std::string newFolder, std::map<std::string, std::string> newPackages,
                          std::string& error) {
    const fs::path target = root / area;
    if (!AtomicFile::EnsureDirectory(target.parent_path(), error))
        return false;
    std::error_code ec;
    fs::rename(staging, target, ec);
    if (ec) {
        error = "cannot move the unpacked files into place: " + ec.message();
        return false;
    }
    SyncFolder(target.parent_path());
    // The switch itself: one atomic replacement of the state file.
    if (!AtomicFile::Write(root / stateFile, StateText(newVersion, newFolder, newPackages), 0600, error)) {
        // The old state still holds, so only the folder just moved is removed. Staging no longer
        // exists by now, and the caller's Discard finds nothing to remove.
        fs::remove_all(target, ec);
        return false;
    }
    std::string oldFolder = folder;
    std::map<std::string, std::string> oldPackages = packages;
    version = std::move(newVersion);
    folder = std::move(newFolder);
    packages = std::move(newPackages);
    // Removed only now that the state file no longer names it. If the removal fails, Recover tries
    // again at the next start.
    if (!oldFolder.empty() && oldFolder != folder)
        fs::remove_all(root / "versions" / oldFolder, ec);
    for (const auto& [name, dir] : oldPackages) {
        // Both callers pass a map that starts as a copy of packages, so each old name is found and
        // only a replaced folder differs.
        if (packages[name] != dir)
            fs::remove_all(root / "packages" / dir, ec);
    }
    return true;
}

std::string ContentStore::StateText(const ContentVersion& v, const std::string& f,
                                    const std::map<std::string, std::string>& p) const {
    std::string text = "# Written by the client: the installed content in use.\n";
    if (!v.IsEmpty())
        text += "version = " + Quoted(v.Text()) + "\nfolder = " + Quoted(f) + "\n";
    // The version and folder keys must come before this header, since TOML would read keys after
    // it as packages.
    text += "[packages]\n";
    for (const auto& [name, dir] : p)
        text += Quoted(name) + " = " + Quoted(dir) + "\n";
    return text;
}

} // namespace pixora
