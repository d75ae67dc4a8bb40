#pragma once

#include <string>

#include "runtime/EngineServices.h"
#include "runtime/ObjectFactory.h"
#include "runtime/qt/host/HostUtility.h"

namespace zorvo {

// The host services of zorvo-lab: a screen in a fixed orientation, messages printed to standard
// error, and the host's utility.
class LabOS : public ZVOS {
public:
    explicit LabOS(int orientation) : orientation(orientation) {}
    int GetThreadIndex() override { return -1; }
    void GetLocalTime(ZVTimeRecord& time) override;
    const Str& GetBuildText() const override { return buildText; }
    int GetOrientation() override { return orientation; }
    void SetOrientation(int value) { orientation = value; }
    void ShowMessage(const Str& text) override;

private:
    int orientation;
    Str buildText{__DATE__ " " __TIME__};
};

class LabFactory : public ObjectFactoryImplQt {
public:
    explicit LabFactory(int orientation) : orientation(orientation) {}
    ZVOS* CreateOS() override { return new LabOS(orientation); }
    ZVUtility* CreateUtility() override { return new zorvo::HostUtility(); }

private:
    int orientation;
};

// Points the engine's files at a data folder (one with "languages.lst") and a user folder (made
// when missing). The empty text when they are usable, else what is wrong with them.
std::string SetLabFolders(const char* dataFolder, const char* userFolder);

// UTF-8 of an engine text.
std::string Utf8(const Str& text);

}  // namespace zorvo
