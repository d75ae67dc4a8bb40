#pragma once

#include <QString>

#include "ui/runtime/RefCounted.h"

class ZvConfig;
class ZvPathResolver;

// Where the data files of a loaded configuration are searched: the user's data copy first, the
// data folder second. The application context builds its one path resolver with these.
namespace zorvo {

// The separator of the data search path and of the resolver's folder texts.
extern const QString kDataSearchPathSeparator;

// The user's data copy ("dir.user" joined with "folder.name.data", ending with "/") when it is
// not the data folder, then "dir.data", separated by ";"; "dir.data" alone when the two are the
// same path (ignoring case).
QString GetDataSearchPath(const ZvConfig& config);

// A resolver with ";" as its separator that maps the data prefix (ZvConfig::GetDataPrefix) to
// the data search path; nothing is registered when the search path is empty or is the prefix
// itself, so that every path then resolves to itself.
RefPtr<ZvPathResolver> CreateDataPathResolver(const ZvConfig& config);

}  // namespace zorvo
