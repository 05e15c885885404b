#pragma once
// The editor window on a fresh program folder: small panel specs for the sets
// the tests open, a save engine of the test's own that writes the panel's
// fields (and can be told to fail), and helpers that read the window's state.

#include "editor/InfoSetPanel.h"
#include "editor/PanelRegistry.h"
#include "editor/PanelSpec.h"
#include "editor/frmPersonWh.h"
#include "editor/panels/BuiltInPanels.h"
#include "tests/editor/EditorTestData.h"

#include "ScriptedMessages.h"
#include "TestHome.h"
#include "platform/CandidateId.h"
#include "platform/Db.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace editortest {

// A spec with one line per value field and the operation label. The window's
// steps are tested on these; the shipped panels have tests of their own.
inline dossora::PanelSpec lineSpec(const QString &table, const QStringList &columns)
{
    dossora::PanelSpec spec;
    spec.table = table;
    spec.controls.append({QStringLiteral("labOpt"), dossora::ControlKind::Label, QStringLiteral("当前操作：修改 ")});
    for (const QString &column : columns) {
        const QString base = table + "_" + column;
        spec.controls.append({base + "_c", dossora::ControlKind::Label, column});
        spec.controls.append({base + "_v", dossora::ControlKind::Text});
    }
    spec.controls.append({QStringLiteral("DGItems"), dossora::ControlKind::Grid});
    return spec;
}

// What a toolbar and panel frame show.
struct ToolbarState {
    bool add;
    bool del;
    bool frame;
    QString label;
    bool operator==(const ToolbarState &) const = default;
};

inline std::ostream &operator<<(std::ostream &os, const ToolbarState &s)
{
    return os << "{Add " << s.add << ", Delete " << s.del << ", frmCtrl " << s.frame << ", \"" << s.label.toStdString()
              << "\"}";
}

class EditorWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = home.db();
        dossora::registerPanelSpec(lineSpec("A01", {"A0101", "A0104"}));
        dossora::registerPanelSpec(lineSpec("A02", {"A0201", "A0202"}));
        dossora::registerPanelSpec(lineSpec("A04", {"A0401", "A0403"}));
        dossora::registerPanelSpec(lineSpec("A12", {"A1201"}));
        previousSave = dossora::frmPersonWh::setSaveFunction(
            [this](dossora::frmPersonWh &w, dossora::InfoSetPanel &p) { return writePanel(w, p); });
    }

    void TearDown() override
    {
        dossora::frmPersonWh::setSaveFunction(previousSave);
        // The sets this component ships get their own panels back.
        dossora::restoreBuiltInPanelSpecs();
    }

    // Writes the panel's fields, without the engine's checks, as the save engine would: the basic record inserted
    // or updated, a record of another set replaced.
    bool writePanel(dossora::frmPersonWh &w, dossora::InfoSetPanel &p)
    {
        ++saves;
        if (failSaves)
            return false;
        if (throwOnSave)
            throw platform::db::DbError("disk I/O error");
        const dossora::cWhInfo &info = p.WhInfo;
        QStringList columns;
        QVariantList values;
        for (QWidget *c : p.Controls()) {
            if (auto *edit = qobject_cast<QLineEdit *>(c)) {
                columns << c->objectName().section('_', 1, 1);
                values << edit->text();
            }
        }
        namespace db = platform::db;
        const QString table = info.TabId();
        if (table == "A01" && w.DealType() == 0) {
            columns << "A00"
                    << "A0136"
                    << "A0199";
            values << info.personID() << w.PersonType << 1;
        } else if (table == "A01") {
            QStringList sets;
            for (const QString &c : columns)
                sets << c + " = ?";
            values << info.personID();
            db::exec(conn, "update A01 set " + sets.join(", ") + " where A00 = ?", values);
            return true;
        } else {
            QString where = " where A00 = ?";
            QVariantList keys{info.personID()};
            if (info.IsMult()) {
                where += " and " + table + "99 = ?";
                keys << info.id();
                columns << table + "99";
                values << info.id();
            }
            db::exec(conn, "delete from " + table + where, keys);
            columns << "A00";
            values << info.personID();
        }
        db::exec(conn,
                 "insert into " + table + " (" + columns.join(", ") + ") values " + db::placeholders(values.size()),
                 values);
        return true;
    }

    // The window loaded for a new candidate or a stored one.
    std::unique_ptr<dossora::frmPersonWh> open(qint16 operation, const QString &person = QString(), qint16 kind = 1)
    {
        auto w = std::make_unique<dossora::frmPersonWh>();
        w->WhConn = conn;
        w->OperationType = operation;
        w->personID = person;
        w->PersonType = kind;
        w->PhotoPath = home.file("QuenPhotos");
        w->load();
        return w;
    }

    static dossora::InfoSetPanel *panel(const dossora::frmPersonWh &w) { return w.GetUserCtrl(); }
    static QLineEdit *field(const dossora::frmPersonWh &w, const QString &name)
    {
        return w.GetUserCtrl() ? w.GetUserCtrl()->findChild<QLineEdit *>(name) : nullptr;
    }
    // Types into a field as the user does (the panel marks itself changed).
    static void type(const dossora::frmPersonWh &w, const QString &name, const QString &text)
    {
        QLineEdit *edit = field(w, name);
        ASSERT_NE(edit, nullptr) << name.toStdString();
        edit->selectAll();
        // Key events carrying the text, as an input method delivers Chinese.
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(edit, &press);
        }
    }
    static QTreeWidget *menu(const dossora::frmPersonWh &w) { return w.findChild<QTreeWidget *>("VMenu1"); }
    // The key of the selected item of the set menu.
    static QString selectedKey(const dossora::frmPersonWh &w)
    {
        QTreeWidgetItem *item = menu(w)->currentItem();
        return item ? item->data(0, Qt::UserRole).toString() : QString();
    }
    // Chooses the menu item whose key is `key`.
    static void choose(dossora::frmPersonWh &w, const QString &key)
    {
        QTreeWidgetItem *group = menu(w)->topLevelItem(0);
        for (int i = 0; i < group->childCount(); ++i) {
            if (group->child(i)->data(0, Qt::UserRole).toString() == key) {
                w.VMenu1_ItemClick(1, i + 1);
                return;
            }
        }
        ADD_FAILURE() << "no menu item " << key.toStdString();
    }
    static ToolbarState state(const dossora::frmPersonWh &w)
    {
        const dossora::InfoSetPanel *p = w.GetUserCtrl();
        return {w.isButtonEnabled("Add"), w.isButtonEnabled("Delete"), w.findChild<QFrame *>("frmCtrl")->isEnabled(),
                p && p->labOpt() ? p->labOpt()->text() : QString()};
    }
    QList<int> numbers(const QString &table, const QString &person)
    {
        QList<int> out;
        const platform::db::RowSet rows = platform::db::query(
            conn, "select " + table + "99 from " + table + " where A00 = ? order by " + table + "99", {person});
        for (int r = 0; r < rows.recordCount(); ++r)
            out << rows.at(r, 0).toInt();
        return out;
    }
    int count(const QString &sql, const QVariantList &params = {})
    {
        return platform::db::scalar(conn, sql, params).toInt();
    }

    // Pastes into the focused field over its whole text, as Ctrl+A, Ctrl+V do.
    static void pasteOver(const QString &text)
    {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    }
    // The first field of the test panels' set ("A01" or "A02").
    static QString firstField(const QString &set) { return set == "A01" ? "A01_A0101_v" : "A02_A0202_v"; }
    // A test of real keys starts here: the candidate kPerson ("张三", one study record at
    // 北京大学) stored afresh, the window opened for it (operation 3) or for a new one (0)
    // on `set`, shown and active, `pasted` pasted over the set's first field when not
    // empty, and the focus in the panel's widget `focus`. Null (after a failure) when the
    // focus cannot be put there.
    std::unique_ptr<dossora::frmPersonWh> openForKeys(qint16 operation, const QString &set, const QString &pasted,
                                                      const QString &focus)
    {
        platform::db::exec(conn, "delete from A01");
        addCandidate(conn, kPerson, "张三");
        addStudy(conn, kPerson, 1, "1990-09-01", "北京大学");
        saves = 0;
        auto w = open(operation, operation == 3 ? kPerson : QString());
        if (set != "A01")
            choose(*w, set);
        w->show();
        QApplication::setActiveWindow(w.get());
        if (!pasted.isEmpty()) {
            field(*w, firstField(set))->setFocus();
            pasteOver(pasted);
            EXPECT_EQ(field(*w, firstField(set))->text(), pasted);
        }
        QWidget *target = panel(*w)->findChild<QWidget *>(focus);
        if (!target) {
            ADD_FAILURE() << "no widget " << focus.toStdString();
            return nullptr;
        }
        target->setFocus();
        if (QApplication::focusWidget() != target) {
            ADD_FAILURE() << "the focus is not in " << focus.toStdString();
            return nullptr;
        }
        return w;
    }

    TestHome home;
    QSqlDatabase conn;
    int saves = 0;
    bool failSaves = false;
    bool throwOnSave = false;
    dossora::frmPersonWh::SaveFunction previousSave;
};

} // namespace editortest
