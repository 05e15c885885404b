#pragma once
// Dossora, the dossier editor: the one class a program uses to open the editor
// for one candidate. Everything else of the component is private to it.

#include "editor/DossoraExport.h"

#include <QSqlDatabase>
#include <QString>

namespace dossora {

// The values of OperationType, which stays a 16-bit number in the interface.
inline constexpr qint16 OperationAdd = 0;    // enter a new candidate
inline constexpr qint16 OperationModify = 3; // maintain the stored candidate personID

// One opening of the editor. The caller sets the values, then calls
// ShowPersonWh; the values are only stored until then.
class DOSSORA_EXPORT IUserCtrl {
public:
    // The candidate id (A00); with OperationAdd the editor draws a new one.
    QString personID() const { return m_personID; }
    void setPersonID(const QString &v) { m_personID = v; }
    // Candidate kind: 1 recommended by a unit, 2 self-recommended, 3 by award winners.
    qint16 PersonType() const { return m_personType; }
    void setPersonType(qint16 v) { m_personType = v; }
    // OperationAdd or OperationModify.
    qint16 OperationType() const { return m_operationType; }
    void setOperationType(qint16 v) { m_operationType = v; }
    // The folder of the candidates' photos, without a closing separator.
    QString PhotoPath() const { return m_photoPath; }
    void setPhotoPath(const QString &v) { m_photoPath = v; }
    // The caller's connection; the editor never opens or closes it. Never set:
    // an unopened connection, on which the editor's first query fails.
    QSqlDatabase Connection() const { return m_connection; }
    void setConnection(const QSqlDatabase &db) { m_connection = db; }

    // Opens the editor modally for the candidate and returns whether anything
    // was saved while it was open. A failed load (a closed connection, a failing
    // query, a candidate that is not stored) throws std::runtime_error with its text.
    bool ShowPersonWh();

private:
    QString m_personID;
    qint16 m_personType = 0;
    qint16 m_operationType = 0;
    QString m_photoPath;
    QSqlDatabase m_connection;
};

} // namespace dossora
