#pragma once

#include <string>
#include <vector>

namespace zorvo::test {

// What a folder path lists: its places, each an absolute folder ending in "/", in the order they
// are looked in. The plugin's resolver (ZvPathResolver::GetFolders) and the tools' host
// (EngineFileHost::FoldersOf) must both answer these, so that both list the same files.
struct GetFoldersCase {
    const char* name;
    std::string path;
    std::vector<std::string> places;
};

// The cases for a data folder and the user's copy of it (both absolute, ending in "/"; the same
// folder when the user has no copy of its own).
inline std::vector<GetFoldersCase> GetFoldersCases(const std::string& data,
                                                   const std::string& userData) {
    const auto places = [&](const std::string& rest) {
        return userData == data ? std::vector<std::string>{data + rest}
                                : std::vector<std::string>{userData + rest, data + rest};
    };
    return {
        {"the data folder", data, places("")},
        {"the data folder without its slash", data.substr(0, data.size() - 1), places("")},
        {"a folder in it", data + "Tutorial", places("Tutorial/")},
        {"a nested folder, with a slash", data + "images/keys/", places("images/keys/")},
        {"a folder outside", "/tmp/elsewhere/", {"/tmp/elsewhere/"}},
    };
}

}  // namespace zorvo::test
