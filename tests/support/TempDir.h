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

private:
    std::string path;
};
