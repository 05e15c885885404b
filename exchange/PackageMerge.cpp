#include "PackageMerge.h"

namespace quendal {

bool PersonDataImport(const AppState &, const QString &, const QStringList &, const QString &) { return false; }

bool PersonPhotoImport(const AppState &, const QString &, const QStringList &) { return false; }

bool UnitDataImport(const AppState &, const QString &, const QString &) { return false; }

QString GetPackUnitLevCod(const QString &, const QString &) { return {}; }

qint64 GetMaxPersonOrder(const QSqlDatabase &) { return 0; }

int LongestPackageLevelCode(const QString &) { return -1; }

MergeOutcome MergePackage(const AppState &, const QString &, const QStringList &, const QString &)
{
    return MergeOutcome::Refused;
}

} // namespace quendal
