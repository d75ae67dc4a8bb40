#pragma once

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

}  // namespace zorvo
