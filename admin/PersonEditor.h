#pragma once
// How the candidate browser opens the dossier editor for one candidate: an
// editor object made by a replaceable factory. The program's factory opens the
// Dossora editor; tests install one that records what it was given.

#include <QSqlDatabase>
#include <QString>

#include <functional>
#include <memory>

namespace quendal {

// One opening of the editor. The caller sets the values, then calls
// ShowPersonWh, which returns when the user closes the editor.
class PersonEditor {
public:
    virtual ~PersonEditor();

    virtual void setOperationType(int operationType) = 0; // dossora::OperationAdd or OperationModify
    virtual void setPersonID(const QString &personID) = 0;
    virtual void setPersonType(int personType) = 0;
    virtual void setPhotoPath(const QString &photoPath) = 0;
    virtual void setConnection(const QSqlDatabase &db) = 0;
    // Whether anything was saved; a failure is thrown with its text.
    virtual bool ShowPersonWh() = 0;
};

using PersonEditorFactory = std::function<std::unique_ptr<PersonEditor>()>;

// Installs the factory the browser uses; an empty one restores the program's
// own (the Dossora editor). Returns the factory installed before.
PersonEditorFactory setPersonEditorFactory(PersonEditorFactory factory);
// A new editor object from the installed factory.
std::unique_ptr<PersonEditor> createPersonEditor();

} // namespace quendal
