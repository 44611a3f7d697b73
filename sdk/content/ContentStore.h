#pragma once

#include "protocol/records/ContentVersion.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace pixora {

// The installed content on the device, under one folder:
//
//   state.toml          which folders are in use: the content version with its
//                       folder, and the installed optional packages
//   versions/<folder>/  the files of one content version
//   packages/<folder>/  the files of one optional package
//   staging/            installs in progress
//
// An install unpacks into a staging folder, moves it beside the others and
// then replaces state.toml atomically: until that last step the old content
// is what a start sees, so a crash or a failed check at any point leaves the
// installed content as it was. Opening the store clears what such an install
// left behind (staging folders, folders state.toml does not name).
class ContentStore {
public:
    explicit ContentStore(std::filesystem::path root);

    // The installed content version; empty while only the built-in content is there.
    const ContentVersion& InstalledVersion() const { return version; }
    bool IsPackageInstalled(const std::string& name) const { return packages.count(name) > 0; }
    // The folders whose files make up the content, the version's first, then
    // the packages by name.
    std::vector<std::filesystem::path> ActiveFolders() const;

    // A new, empty folder to unpack into; empty path (and error) on failure.
    std::filesystem::path NewStagingFolder(std::string& error);
    // Makes the unpacked staging folder the installed content version.
    bool CommitVersion(const ContentVersion& newVersion, const std::filesystem::path& staging,
                       std::string& error);
    // Makes the unpacked staging folder the installed optional package name.
    bool CommitPackage(const std::string& name, const std::filesystem::path& staging, std::string& error);
    // Drops a staging folder of an install that failed.
    void Discard(const std::filesystem::path& staging);

    const std::filesystem::path& Root() const { return root; }

private:
    void Load();
    void Recover();
    bool Commit(const std::filesystem::path& staging, const std::string& area, ContentVersion newVersion,
                std::string newFolder, std::map<std::string, std::string> newPackages, std::string& error);
    std::string StateText(const ContentVersion& v, const std::string& f,
                          const std::map<std::string, std::string>& p) const;

    std::filesystem::path root;
    ContentVersion version;
    std::string folder;                          // under versions/
    std::map<std::string, std::string> packages; // name -> folder under packages/
    unsigned serial = 0;
};

} // namespace pixora
