#pragma once

#include <string>

// A fresh folder under the system's temp folder, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& Path() const { return path; }
    // The path of an entry inside the folder (not created).
    std::string File(const std::string& name) const;
    // Writes bytes into an entry (replacing it) and returns its path.
    std::string Write(const std::string& name, const std::string& bytes) const;
    // Reads an entry whole; empty when it is missing.
    std::string Read(const std::string& name) const;

    // The same for any path: writes (creating its folders) and returns the path; reads whole.
    static std::string WriteAt(const std::string& path, const std::string& bytes);
    static std::string ReadAt(const std::string& path);

private:
    std::string path;
};
