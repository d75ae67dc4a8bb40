/*
 * Works out from the configuration which folders hold the data files, and builds a path resolver
 * that maps the data prefix to them; the configuration must be loaded beforehand, since its values
 * are read once, at the call.
 */
#include "ui/config/DataPaths.h"

#include "ui/config/Config.h"
#include "ui/files/PathResolver.h"
#include "ui/util/Paths.h"
#include "ui/util/Strings.h"

namespace zorvo {

const QString kDataSearchPathSeparator = QStringLiteral(";");

QString GetDataSearchPath(const ZvConfig& config) {
    const QString data = config.GetValue(QStringLiteral("dir.data"));
    const QString userData = JoinPath(config.GetValue(QStringLiteral("dir.user")),
                                      config.GetValue(QStringLiteral("folder.name.data")), true);
    QString search;
    // When both are the same folder, the user part stays empty, so that folder is not listed
    // twice. Otherwise the user's copy must come first, because the order is the search order.
    if (!SamePath(userData, data)) {
        search = userData;
    }
    AppendWithSeparator(search, data, kDataSearchPathSeparator);
    return search;
}

RefPtr<ZvPathResolver> CreateDataPathResolver(const ZvConfig& config) {
    RefPtr<ZvPathResolver> resolver(new ZvPathResolver(kDataSearchPathSeparator));
    const QString search = GetDataSearchPath(config);
    if (search.isEmpty()) {
        return resolver;
    }
    // An empty "datadir.prefix" counts as "*", as it does for the engine's own data prefix.
    const QString prefix = config.GetDataPrefix();
    if (!prefix.isEmpty() && !SamePath(prefix, search)) {
        resolver->AddFolders(prefix, search);
    }
    return resolver;
}

}  // namespace zorvo
