#pragma once
// The code picker window: choose a code of a code table by walking the tree of
// its levels ("浏览查询") or by typing letters of its caption or pinyin
// shorthand ("录入查询"). Everything is loaded from the database when the
// window is made; nothing survives it but the values it hands back.
// Panels call pickCode() (CodePicker.h) rather than using the window itself.

#include "editor/CodePicker.h"
#include "editor/CodeTable.h"

#include <QDialog>
#include <QSqlDatabase>
#include <QStringList>

#include <optional>

class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace dossora {

class fmGrpCod : public QDialog {
    Q_OBJECT
public:
    // Data roles of a tree node (column 0): its key "G" + code, and its tag,
    // the code when it may be chosen and empty text otherwise.
    enum NodeRole { KeyRole = Qt::UserRole, TagRole };

    // Loads the window for `grpTable`: caption, level lengths, tree, and the
    // search for `findText` when it is not empty. `retCod` and `retCpt` are
    // the field's current code and caption, kept when the user cancels.
    fmGrpCod(const QSqlDatabase &db, const QString &grpTable, const QString &findText, const QString &retCod,
             const QString &retCpt, QWidget *parent = nullptr);

    QString GrpTable() const { return m_grpTable; }
    QString FindText() const { return m_findText; }
    QString RetCod() const { return m_retCod; }
    QString RetCpt() const { return m_retCpt; }
    // True until OK or Clear.
    bool IsCancel() const { return m_isCancel; }
    // The outcome for the caller.
    PickedCode picked() const;

    // The code lengths of the levels, level 0 first.
    QList<int> levelLengths() const { return m_levels; }
    // The pinyin shorthand of each entry of the search list, in its order.
    QStringList shorthands() const { return m_shorthands; }

public slots:
    void cmdOK_Click();
    void cmdDel_Click();
    void cmdCancel_Click();
    // Enter in the search box: searches for its text; an empty box does nothing.
    void searchTyped();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildWindow();
    void load();
    // False when level 0 has no codes: loading then ends.
    bool buildTree();
    void chooseFromTree();
    void chooseFromList();
    void focusTree();
    void showShorthand(const QPoint &viewportPos);

    struct Ui {
        QTabWidget *Tab1 = nullptr;
        QTreeWidget *tvGrpCod = nullptr;
        QLineEdit *txtDm = nullptr;
        QListWidget *lstDmCpt = nullptr;
        QListWidget *lstDmCod = nullptr; // never shown: the code of each entry of lstDmCpt
        QPushButton *cmdOK = nullptr;
        QPushButton *cmdDel = nullptr;
        QPushButton *cmdCancel = nullptr;
    };
    Ui m_ui;
    QSqlDatabase m_db;
    std::optional<CodeTable> m_table; // empty when the name was refused
    QString m_grpTable;
    QString m_findText;
    QString m_retCod;
    QString m_retCpt;
    bool m_isCancel = true;
    PickResult m_result = PickResult::Cancel;
    QList<int> m_levels;
    QStringList m_shorthands;
};

} // namespace dossora
