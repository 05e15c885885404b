/*
 * Keeps one process-wide table of panel specs, keyed by upper-cased table name, and creates panels
 * from it. Lookup, registration, removal and restoring all go through specs(), which fills itself
 * with the built-in specs on first use. specProblem works apart from that table: it compares a
 * given spec with the metadata in a database and returns the first mismatch as a message.
 */
#include "editor/PanelRegistry.h"

#include "editor/InfoSetPanel.h"

#include "platform/Db.h"

#include <QHash>

namespace dossora {

namespace {

QHash<QString, PanelSpec> builtInSpecs()
{
    QHash<QString, PanelSpec> builtIn;
    for (const PanelSpec &spec : builtInPanelSpecs())
        builtIn.insert(spec.table.toUpper(), spec);
    return builtIn;
}

QHash<QString, PanelSpec> &specs()
{
    static QHash<QString, PanelSpec> registered = builtInSpecs();
    return registered;
}

const QString kPrefix = QStringLiteral("ctrlUser");

} // namespace

// The result points into the registry's hash, so registering, unregistering or restoring specs may
// invalidate it; use it before any such call.
const PanelSpec *panelSpec(const QString &table)
{
    const auto it = specs().constFind(table.toUpper());
    return it == specs().cend() ? nullptr : &it.value();
}

std::unique_ptr<InfoSetPanel> createPanel(const QString &panelName, EditorHost &host, QWidget *parent)
{
    if (!panelName.startsWith(kPrefix, Qt::CaseInsensitive))
        return nullptr;
    // "ctrlUserA02" leaves "A02", which panelSpec then looks up without regard to case.
    const PanelSpec *spec = panelSpec(panelName.mid(kPrefix.size()));
    if (!spec)
        return nullptr;
    return std::make_unique<InfoSetPanel>(*spec, host, parent);
}

void registerPanelSpec(const PanelSpec &spec) { specs().insert(spec.table.toUpper(), spec); }

void unregisterPanelSpec(const QString &table) { specs().remove(table.toUpper()); }

void restoreBuiltInPanelSpecs() { specs() = builtInSpecs(); }

QString specProblem(const PanelSpec &spec, const QSqlDatabase &db)
{
    const platform::db::RowSet rows = platform::db::query(
        db,
        QStringLiteral("select ItemName, ifnull(ItemDesc,'') as ItemDesc, lower(ifnull(FieldType,'')) as FieldType "
                       "from S_InfoItem where TblName = ?"),
        {spec.table});
    QHash<QString, QPair<QString, QString>> items; // upper-case item name -> caption, type
    for (int r = 0; r < rows.recordCount(); ++r)
        items.insert(rows.at(r, 0).toString().toUpper(), {rows.at(r, 1).toString(), rows.at(r, 2).toString()});
    const QString prefix = spec.table + u'_';
    for (const ControlSpec &c : spec.controls) {
        // Names ending in "_v" are value fields and those ending in "_c" captions. Other controls,
        // such as labOpt, belong to no column and are skipped.
        const bool value = c.name.endsWith(QLatin1String("_v"));
        if (!value && !c.name.endsWith(QLatin1String("_c")))
            continue;
        // The column lies between the prefix and the two-character suffix: "A02_A0201_v" has 11
        // characters, so 11 - 4 - 2 = 5 are taken from position 4, giving "A0201". The cut assumes
        // the prefix matches; the next check rejects the name if it does not.
        const QString column = c.name.mid(prefix.size(), c.name.size() - prefix.size() - 2).toUpper();
        const auto it = items.constFind(column);
        if (!c.name.startsWith(prefix, Qt::CaseInsensitive) || it == items.cend())
            return QStringLiteral("信息集 %1 的字段 %2 在 S_InfoItem 中没有说明。").arg(spec.table, c.name);
        // The query lower-cased FieldType, so comparing with lower-case names is enough.
        if (value && c.kind == ControlKind::Masked && it->second != u"varchar" && it->second != u"datetime")
            return QStringLiteral("信息集 %1 的字段 %2 带格式录入，其类型只能是 varchar 或 datetime。")
                .arg(spec.table, c.name);
    }
    // A set without its S_InfoTable row counts as one record per candidate.
    const QVariant oneRecord = platform::db::scalar(
        db, QStringLiteral("select ifnull(Property,0) from S_InfoTable where TblName = ?"), {spec.table});
    const bool several = oneRecord.isValid() && !oneRecord.toBool();
    // value() gives an empty pair for an unknown key, so a missing record-number row and one with
    // an empty caption are reported alike.
    if (several && items.value((spec.table + QStringLiteral("99")).toUpper()).first.isEmpty())
        return QStringLiteral("信息集 %1 的记录序号 %2 在 S_InfoItem 中没有标题。")
            .arg(spec.table, spec.table + QStringLiteral("99"));
    return QString();
}

} // namespace dossora
