#pragma once
// What an information-set panel needs of the editor window that hosts it: the
// toolbar's Add, Save and Delete, the save of the panel, the photo folder, the
// connection and the key of the set chosen in the set menu.

#include "editor/DossoraExport.h"

#include <QSqlDatabase>
#include <QString>

namespace dossora {

class InfoSetPanel;

class DOSSORA_EXPORT EditorHost {
public:
    virtual ~EditorHost();

    // Toolbar buttons by key: "Add", "Delete", "Save", "Cancel", "Exit".
    virtual bool isButtonEnabled(const QString &key) const = 0;
    virtual void setButtonEnabled(const QString &key, bool enabled) = 0;
    // Runs a toolbar button's action whatever its state (TbMain_ButtonClick).
    virtual void pressButton(const QString &key) = 0;
    // Saves the panel's record (the save engine); false when it was refused or failed.
    virtual bool savePanel(InfoSetPanel &panel) = 0;

    // The photo folder, without a closing separator.
    virtual QString photoPath() const = 0;
    // The key (table name) of the set chosen in the set menu.
    virtual QString currentSetKey() const = 0;
    // The connection every query of the component runs on.
    virtual QSqlDatabase connection() const = 0;
};

} // namespace dossora
