/*
 * Keeps the application context in one process-wide holder, next to a snapshot of the file
 * settings read from its configuration. Setting a context moves the observer to the new
 * configuration and rebuilds the snapshot, and a reported change rebuilds it again. The mutex
 * covers just the context and the snapshot, and readers take copies. The configuration is read,
 * and a previous context released, with the mutex free.
 */
#include "ui/engine/BridgeContextRef.h"

#include <mutex>
#include <utility>

#include "ui/config/Config.h"
#include "ui/config/ConfigObserver.h"
#include "ui/files/PathResolver.h"

namespace {

QString WithSeparator(const QString& folder) {
    // An empty folder stays empty, since a lone "/" would name the root; "/data" becomes "/data/".
    return folder.isEmpty() || folder.endsWith('/') ? folder : folder + '/';
}

// Refreshes the file settings when the context's configuration changes.
class FolderWatch : public IZvConfigObserver {
public:
    void OnConfigChanged(bool unchanged) override;
};

struct Holder {
    std::mutex mutex;
    ZvBridgeContextRef context;
    zorvo::EngineFileSettings settings;
    // The configuration the watch is registered with; UI thread only.
    RefPtr<ZvConfig> watchedConfig;
    FolderWatch watch;
};

// A function-local static is built on first use, and the language makes that thread-safe.
Holder& TheHolder() {
    static Holder holder;
    return holder;
}

zorvo::EngineFileSettings SettingsOf(IZvBridgeContext* context) {
    zorvo::EngineFileSettings settings;
    if (context == nullptr) {
        return settings;
    }
    // Set even when the context has no configuration; the folders then stay empty.
    settings.set = true;
    const RefPtr<ZvConfig> config = context->GetConfig();
    if (config) {
        const QString data = config->GetValue(QStringLiteral("dir.data"));
        QString user = config->GetValue(QStringLiteral("dir.user"));
        settings.userDirectory = WithSeparator(user.isEmpty() ? data : user);
        settings.dataPrefix = WithSeparator(config->GetDataPrefix());
        settings.folders =
            zorvo::EngineFolders(data, user, config->GetValue(QStringLiteral("folder.name.data")));
    }
    settings.resolver = context->GetPathResolver();
    return settings;
}

void Refresh() {
    Holder& holder = TheHolder();
    // GetAppContext locks the same non-recursive mutex, so it must run before the lock below is
    // taken.
    ZvBridgeContextRef context = GetAppContext();
    zorvo::EngineFileSettings settings = SettingsOf(context.Get());
    std::lock_guard<std::mutex> lock(holder.mutex);
    // The old settings end up in the local, which is destroyed after the lock guard and so outside
    // the lock.
    std::swap(holder.settings, settings);
}

void FolderWatch::OnConfigChanged(bool unchanged) {
    if (!unchanged) {
        Refresh();
    }
}

void Unwatch(Holder& holder) {
    if (holder.watchedConfig) {
        holder.watchedConfig->RemoveObserver(&holder.watch);
        holder.watchedConfig.Release();
    }
}

}  // namespace

void SetAppContext(const ZvBridgeContextRef& context) {
    Holder& holder = TheHolder();
    ZvBridgeContextRef previous;
    {
        std::lock_guard<std::mutex> lock(holder.mutex);
        previous = holder.context;
        holder.context = context;
    }
    // The watch leaves the old configuration before joining the new one, so setting the same
    // context again does not register it twice.
    Unwatch(holder);
    if (context) {
        holder.watchedConfig = context->GetConfig();
        if (holder.watchedConfig) {
            holder.watchedConfig->AddObserver(&holder.watch);
        }
    }
    Refresh();
    // The previous context goes last, outside the lock: its deletion may call back.
    previous.Release();
}

void ReleaseAppContext() {
    Holder& holder = TheHolder();
    Unwatch(holder);
    ZvBridgeContextRef previous;
    zorvo::EngineFileSettings settings;
    {
        std::lock_guard<std::mutex> lock(holder.mutex);
        // Context and settings are emptied under one lock, so a reader cannot find settings whose
        // context is already cleared.
        std::swap(previous, holder.context);
        std::swap(settings, holder.settings);
    }
    previous.Release();
}

bool IsAppContextSet() {
    Holder& holder = TheHolder();
    std::lock_guard<std::mutex> lock(holder.mutex);
    return static_cast<bool>(holder.context);
}

ZvBridgeContextRef GetAppContext() {
    Holder& holder = TheHolder();
    std::lock_guard<std::mutex> lock(holder.mutex);
    return holder.context;
}

namespace zorvo {

EngineFileSettings GetEngineFileSettings() {
    Holder& holder = TheHolder();
    std::lock_guard<std::mutex> lock(holder.mutex);
    return holder.settings;
}

}  // namespace zorvo
