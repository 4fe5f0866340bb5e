#pragma once

#include "native_paths.h"

class QMimeData;

namespace kalvoran {

// The local files and folders among the URLs that a drag carries, in their
// order and in native form; other URLs are left out.
NativePaths LocalPathsOfUrls(const QMimeData& data);

}  // namespace kalvoran
