#pragma once

#include <string>

#include "runtime/EngineServices.h"
#include "runtime/ObjectFactory.h"
#include "runtime/qt/OSImpl.h"

namespace zorvo {

// The host services of zorvo-lab: the Qt build's on the tools' host, in an orientation the tool
// chooses without reloading anything.
class LabOS : public OSImplQt {
public:
    explicit LabOS(int orientation) : orientation(orientation) {}
    int GetOrientation() override { return orientation; }
    void SetLabOrientation(int value) { orientation = value; }

private:
    int orientation;
};

class LabFactory : public ObjectFactoryImplQt {
public:
    explicit LabFactory(int orientation) : orientation(orientation) {}
    ZVOS* CreateOS() override { return new LabOS(orientation); }

private:
    int orientation;
};

// Points the engine's files at a data folder (one with "languages.lst") and a user folder (made
// when missing). The empty text when they are usable, else what is wrong with them.
std::string SetLabFolders(const char* dataFolder, const char* userFolder);

// UTF-8 of an engine text.
std::string Utf8(const Str& text);

}  // namespace zorvo
