/*
 * Runs the picker dialog for one choice; the result is read from the dialog after the modal loop
 * ends, while the dialog still exists.
 */
#include "editor/CodePicker.h"

#include "editor/fmGrpCod.h"
#include "platform/ModalDialog.h"

namespace dossora {

PickedCode pickCode(const QSqlDatabase &db, const QString &table, const QString &typed, const QString &currentCode,
                    const QString &currentCaption, QWidget *parent)
{
    fmGrpCod picker(db, table, typed, currentCode, currentCaption, parent);
    platform::showModal(picker);
    return picker.picked();
}

} // namespace dossora
