#pragma once
// The state of the information set open in a panel: which set, which candidate,
// which record, and whether the panel holds unsaved edits. The editor window
// fills it; the panel and the save engine read it.

#include "editor/DossoraExport.h"

#include <QString>

namespace dossora {

class DOSSORA_EXPORT cWhInfo {
public:
    // The set's order field (a column, optionally followed by ASC or DESC).
    QString FldOrder() const { return m_fldOrder; }
    void setFldOrder(const QString &v) { m_fldOrder = v; }
    bool IsChange() const { return m_isChange; }
    void setIsChange(bool v) { m_isChange = v; }
    // True for a set with several records per candidate.
    bool IsMult() const { return m_isMult; }
    void setIsMult(bool v) { m_isMult = v; }
    QString TabId() const { return m_tabId; }
    void setTabId(const QString &v) { m_tabId = v; }
    QString personID() const { return m_personID; }
    void setPersonID(const QString &v) { m_personID = v; }
    // Record number ({T}99) of the record shown; 0 in a single-record set.
    qint16 id() const { return m_id; }
    void setId(qint16 v) { m_id = v; }

private:
    QString m_fldOrder;
    bool m_isChange = false;
    bool m_isMult = false;
    QString m_tabId;
    QString m_personID;
    qint16 m_id = 0;
};

} // namespace dossora
