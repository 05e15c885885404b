#include "DataPackage.h"

namespace quendal {

bool PersonDataEmport(const AppState &, const QString &, const QStringList &) { return false; }

} // namespace quendal
