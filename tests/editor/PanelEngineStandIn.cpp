/*
 * Builds a set's panel from its registered spec as one column of line edits and labels, and moves
 * field items into them. Specs sit in one process-wide table keyed by the upper-case set name, so
 * a spec has to be registered before createPanel can find it. setDGItems takes person, set and
 * order from WhInfo, which must be filled first, and ends in setCtrl. setCtrl writes the edits and
 * clears the change mark, which typing sets again.
 */
#include "PanelEngineStandIn.h"

#include "EditorHost.h"
#include "FieldModel.h"
#include "InfoSetPanel.h"
#include "PanelRegistry.h"
#include "SqlNames.h"

#include "Db.h"

#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace dossora {

namespace {

QHash<QString, PanelSpec> &specs()
{
    static QHash<QString, PanelSpec> all;
    return all;
}

} // namespace

EditorHost::~EditorHost() = default;

struct InfoSetPanel::Impl {
    // The spec is copied, so a panel outlives a change of the registry; the host is only referred
    // to and must outlive the panel.
    Impl(const PanelSpec &s, EditorHost &h) : spec(s), host(h) {}
    PanelSpec spec;
    EditorHost &host;
    QLabel *labOpt = nullptr;
    QList<QWidget *> controls;
};

InfoSetPanel::InfoSetPanel(const PanelSpec &spec, EditorHost &host, QWidget *parent)
    : QWidget(parent), d(std::make_unique<Impl>(spec, host))
{
    setObjectName(QStringLiteral("ctrlUser") + spec.table);
    auto *layout = new QVBoxLayout(this);
    for (const ControlSpec &c : spec.controls) {
        QWidget *w = nullptr;
        if (c.kind == ControlKind::Text || c.kind == ControlKind::MultiLine || c.kind == ControlKind::Masked) {
            auto *edit = new QLineEdit(this);
            // textEdited comes from the user's typing and not from setText, so filling a field by
            // program does not mark the record as changed.
            connect(edit, &QLineEdit::textEdited, this, [this] { WhInfo.setIsChange(true); });
            w = edit;
        } else if (c.kind == ControlKind::Label) {
            auto *label = new QLabel(c.caption, this);
            if (c.name.compare(QLatin1String("labOpt"), Qt::CaseInsensitive) == 0)
                d->labOpt = label;
            w = label;
        } else {
            continue;
        }
        w->setObjectName(c.name);
        layout->addWidget(w);
        d->controls << w;
    }
    // A spec without this label gets one here, because setDGItems writes to it without a null
    // check.
    if (!d->labOpt) {
        d->labOpt = new QLabel(this);
        d->labOpt->setObjectName(QStringLiteral("labOpt"));
        layout->addWidget(d->labOpt);
        d->controls << d->labOpt;
    }
}

InfoSetPanel::~InfoSetPanel() = default;

const PanelSpec &InfoSetPanel::spec() const
{
    return d->spec;
}

QList<QWidget *> InfoSetPanel::Controls() const
{
    return d->controls;
}

QLabel *InfoSetPanel::labOpt() const
{
    return d->labOpt;
}

void InfoSetPanel::setCtrl(cFieldItems &Fitems)
{
    for (QWidget *w : d->controls) {
        auto *edit = qobject_cast<QLineEdit *>(w);
        if (!edit || !w->objectName().endsWith(QLatin1String("_v")))
            continue;
        // Dropping the two characters of "_v" leaves the item's key: "A03_A0301_v" becomes
        // "A03_A0301". The caption is preferred below, and the bare code shows only when there is
        // none.
        const cFieldItem &item = Fitems.Item(w->objectName().chopped(2));
        const QSignalBlocker block(edit);
        edit->setText(item.Dmcpt().isEmpty() ? item.Dmcod().toString() : item.Dmcpt());
    }
    WhInfo.setIsChange(false);
}

void InfoSetPanel::setDGItems()
{
    const QSqlDatabase db = d->host.connection();
    const QString table = WhInfo.TabId();
    const SqlNames names(db, table);
    const QString number = names.quotedColumn(table + QStringLiteral("99"));
    // The record number comes last as the tie-breaker, so rows with equal order values still have
    // a definite first one.
    const QString order = WhInfo.FldOrder().isEmpty() ? number : names.orderBy(WhInfo.FldOrder()) + ", " + number;
    const QVariant first = platform::db::scalar(
        db, QStringLiteral("select %1 from %2 where A00 = ? order by %3").arg(number, names.quotedTable(), order),
        {WhInfo.personID()});
    if (first.isValid() && first.toInt() > 0) {
        WhInfo.setId(qint16(first.toInt()));
        FieldItems = GetFieldItemsValue(db, table, WhInfo.personID(), WhInfo.id());
        d->labOpt->setText(QStringLiteral("当前操作：修改 "));
        d->host.setButtonEnabled(QStringLiteral("Add"), true);
        d->host.setButtonEnabled(QStringLiteral("Delete"), true);
    } else {
        FieldItems = GetFieldItems(db, table);
    }
    setCtrl(FieldItems);
}

bool InfoSetPanel::validateFocusedField()
{
    ++standin::leaveChecks;
    return !standin::refuseLeaveCheck;
}

const PanelSpec *panelSpec(const QString &table)
{
    // The returned pointer leads into the table itself; use it before the next registration or
    // removal.
    auto it = specs().constFind(table.toUpper());
    return it == specs().cend() ? nullptr : &*it;
}

std::unique_ptr<InfoSetPanel> createPanel(const QString &panelName, EditorHost &host, QWidget *parent)
{
    if (!panelName.startsWith(QLatin1String("ctrlUser"), Qt::CaseInsensitive))
        return nullptr;
    // "ctrlUser" has eight letters, so "ctrlUserA03" leaves "A03".
    const PanelSpec *spec = panelSpec(panelName.mid(8));
    if (!spec)
        return nullptr;
    return std::make_unique<InfoSetPanel>(*spec, host, parent);
}

void registerPanelSpec(const PanelSpec &spec)
{
    specs().insert(spec.table.toUpper(), spec);
}

void unregisterPanelSpec(const QString &table)
{
    specs().remove(table.toUpper());
}

} // namespace dossora
