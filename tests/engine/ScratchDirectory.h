/*
 * Gives a test a private temporary folder and a temporary environment setting, each undone by its
 * destructor when the scope ends, even if the test leaves early. The two classes are independent
 * of each other.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace pixora {

// A fresh folder under the system's temporary folder, removed with the object.
class ScratchDirectory {
public:
    ScratchDirectory() {
        // mkdtemp writes the chosen name over the six X's, so it needs a mutable buffer. If it
        // fails, the path stays empty.
        std::string pattern = (std::filesystem::temp_directory_path() / "pixora-test-XXXXXX").string();
        path = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~ScratchDirectory() {
        std::error_code ec;
        // The error_code form reports failure without throwing, which a destructor must not do.
        std::filesystem::remove_all(path, ec);
    }
    // A copy would remove the folder while the other object still uses it.
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    std::filesystem::path operator/(const std::string& name) const { return path / name; }
    const std::filesystem::path& Path() const { return path; }

    // A file that cannot be opened reads as an empty string.
    static std::string ReadAll(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static void WriteAll(const std::filesystem::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }

private:
    std::filesystem::path path;
};

// Sets an environment variable for the scope and restores the old value.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name(name) {
        // Copied before the variable is changed, since setenv may invalidate the pointer from
        // getenv.
        if (const char* old = std::getenv(name))
            previous = old;
        else
            hadValue = false;
        // A null value removes the variable for the scope.
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv() {
        if (hadValue)
            ::setenv(name.c_str(), previous.c_str(), 1);
        else
            ::unsetenv(name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name;
    std::string previous;
    // Tells a variable that was unset from one set to an empty string.
    bool hadValue = true;
};

} // namespace pixora
