#pragma once
// The subordinate units as a grid of codes and names: renaming a unit, taking
// out one that has no candidates and no units below it, and adding units below
// this installation's unit. Nothing in the menus opens it.

#include "admin/SubUnitSave.h"
#include "core/shell/FeatureWindow.h"

#include <QDialog>

class QLineEdit;
class QPushButton;
class QTableWidget;

namespace quendal {

struct AppState;

class frmSubUnitSet : public QDialog, public FeatureWindow {
    Q_OBJECT
public:
    explicit frmSubUnitSet(AppState &state, QWidget *parent = nullptr);

    void LoadForm() override;

    // The grid's unit rows as they stand (tests read them).
    QVector<SubUnitRow> unitRows() const;

public slots:
    // A left click on a cell (grid row from 0, the header not counted).
    void MSHFlexGrid1_Click(int row, int column);
    void cmd_ok_Click();
    void cmd_cancel_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void done(int result) override;

private:
    void loadGrid();
    int addRow(const QString &code, const QString &levCod, const QString &name, bool isNew, bool hasPersons,
               bool hasSubunits);
    // The level code the next new unit gets: after the last new row's, or
    // the first free one under this installation's unit; empty when none.
    QString nextNewLevCod() const;
    void openEditor(int row);
    void hideEditor();
    // Takes the editor's text into its row; false when it was refused (the
    // editor then stays open on the row).
    bool commitEditor();
    bool removeRow(int row);
    int duplicateOf(int row, const QString &name) const;
    QString codeText(int row) const;

    QTableWidget *MSHFlexGrid1 = nullptr;
    QLineEdit *Text1 = nullptr;
    QPushButton *cmd_ok = nullptr;
    QPushButton *cmd_cancel = nullptr;

    AppState &m_state;
    int m_editRow = -1;
    QStringList m_removed;
};

} // namespace quendal
