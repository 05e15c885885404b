#pragma once
// The candidate selection list's widgets inside the window that hosts it, found by
// their object names as a user's window shows them.

#include "WindowChild.h"
#include "core/common/ListView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QWidget>

struct SelectionWidgets {
    QComboBox *cmbUnitGK = nullptr; // null in a window without the unit drop-down
    QLabel *lblDataDesc = nullptr;  // null in a window without the unit drop-down
    quendal::ListView *lvPerson = nullptr;
    QCheckBox *chkAllPerson = nullptr;
    QLabel *lblSta = nullptr;
};

inline SelectionWidgets selectionWidgets(const QWidget &host)
{
    SelectionWidgets w;
    w.cmbUnitGK = host.findChild<QComboBox *>(QStringLiteral("cmbUnitGK"));
    w.lblDataDesc = host.findChild<QLabel *>(QStringLiteral("lblDataDesc"));
    w.lvPerson = child<quendal::ListView>(host, QStringLiteral("lvPerson"));
    w.chkAllPerson = child<QCheckBox>(host, QStringLiteral("chkAllPerson"));
    w.lblSta = child<QLabel>(host, QStringLiteral("lblSta"));
    return w;
}
