#pragma once
// Panels of the tests' own specs and of the shipped ones: their value controls, and
// filling a panel for a record and showing it in the steps the editor window takes.

#include "editor/FieldModel.h"
#include "editor/InfoSetPanel.h"
#include "editor/PanelSpec.h"

#include <QApplication>
#include <QRect>
#include <QSqlDatabase>
#include <QString>

namespace editortest {

// A value control of a test spec, placed by its tab index rowPitch twips below the one
// before; a multi-line box is 1200 twips high, any other one line.
inline dossora::ControlSpec valueControl(const char *name, dossora::ControlKind kind, int tab, int rowPitch,
                                         const char *mask = "", const char *format = "", const char *tag = "")
{
    dossora::ControlSpec c;
    c.name = QString::fromUtf8(name);
    c.kind = kind;
    c.tabIndex = tab;
    c.mask = QString::fromUtf8(mask);
    c.format = QString::fromUtf8(format);
    c.tag = QString::fromUtf8(tag);
    c.twips = QRect(100, 300 + rowPitch * tab, 3000, kind == dossora::ControlKind::MultiLine ? 1200 : 345);
    return c;
}

// Points the panel at the person's record of the set: a set of several records lists them
// in its grid by the order field and starts on the first; a one-row set takes record id's
// values from the field model. The panel starts unchanged, shown and active.
inline void fillAndShow(dossora::InfoSetPanel &panel, const QSqlDatabase &db, const QString &table,
                        const QString &person, bool several, const QString &order, qint16 id = 0)
{
    panel.WhInfo.setPersonID(person);
    panel.WhInfo.setTabId(table);
    panel.WhInfo.setIsMult(several);
    panel.WhInfo.setId(several ? 1 : id);
    if (several) {
        panel.WhInfo.setFldOrder(order);
        panel.setDGItems();
    } else {
        dossora::cFieldItems items = dossora::GetFieldItemsValue(db, table, person, id);
        panel.setCtrl(items);
        panel.FieldItems = std::move(items);
    }
    panel.WhInfo.setIsChange(false);
    panel.show();
    QApplication::setActiveWindow(&panel);
}

} // namespace editortest
