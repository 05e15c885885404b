#pragma once
// The code picker as the panels use it: one call that shows the picker
// (fmGrpCod) modally for a code table and says how the user left it.

#include <QSqlDatabase>
#include <QString>

class QWidget;

namespace dossora {

// How the user left the picker: OK with a chosen code, Clear ("清空"), or
// Cancel ("取消", Escape, the close box).
enum class PickResult { Ok, Clear, Cancel };

struct PickedCode {
    PickResult result = PickResult::Cancel;
    QString code;    // Ok: the chosen code; Clear: empty; Cancel: the code handed in
    QString caption; // Ok: the chosen code's caption; Clear: empty; Cancel: the caption handed in

    bool operator==(const PickedCode &) const = default;
};

// Shows the picker for the code table `table` (a CodeTable name from the
// metadata) on the connection `db` and waits for the user.
// - `typed`: text the user typed into the field; when not empty the picker
//   opens on its search page and searches for it at once. Empty for a double
//   click on the field.
// - `currentCode`, `currentCaption`: the field's code and caption, returned
//   unchanged when the user cancels.
// A table the database does not have opens an empty picker: its name never
// reaches a statement. Database errors while loading leave the picker empty;
// nothing is thrown.
PickedCode pickCode(const QSqlDatabase &db, const QString &table, const QString &typed, const QString &currentCode,
                    const QString &currentCaption, QWidget *parent = nullptr);

} // namespace dossora
