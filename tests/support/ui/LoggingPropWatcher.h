#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ui/props/PropInterfaces.h"
#include "ui/runtime/RefCounted.h"

namespace zorvo::test {

// A watcher that writes "name:property" into a shared log, may run an action while it is told,
// and counts its own deletion.
class LoggingWatcher : public IZvPropWatcher, public RefCounted {
public:
    LoggingWatcher(std::string name, std::vector<std::string>* log, int* deaths = nullptr)
        : name(std::move(name)), log(log), deaths(deaths) {}
    ~LoggingWatcher() override {
        if (deaths != nullptr) {
            ++*deaths;
        }
    }

    RefCounted* GetRefCounted() override { return this; }
    void DeleteThis() override { delete this; }

    void OnPropChanged(const ZvPropRef<IZvProp>& prop) override {
        log->push_back(name + ":" + prop->GetName().toStdString());
        if (action) {
            action();
        }
    }

    std::function<void()> action;

private:
    std::string name;
    std::vector<std::string>* log;
    int* deaths;
};

}  // namespace zorvo::test
