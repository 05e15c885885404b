#pragma once
// One field of an open information set: its metadata from S_InfoItem and, once a
// record is loaded or the user picks a code, its value (Dmcod) and code caption (Dmcpt).

#include "editor/DossoraExport.h"

#include <QString>
#include <QVariant>

#include <memory>

namespace dossora {

class cFieldItems;

class DOSSORA_EXPORT cFieldItem {
public:
    cFieldItem();
    ~cFieldItem();
    cFieldItem(const cFieldItem &) = delete;
    cFieldItem &operator=(const cFieldItem &) = delete;

    QString FldExplain() const { return m_fldExplain; }
    void setFldExplain(const QString &v) { m_fldExplain = v; }
    QString FldOrder() const { return m_fldOrder; }
    void setFldOrder(const QString &v) { m_fldOrder = v; }
    qint16 FldWidth() const { return m_fldWidth; }
    void setFldWidth(qint16 v) { m_fldWidth = v; }
    QString Check() const { return m_check; }
    void setCheck(const QString &v) { m_check = v; }
    QString Style() const { return m_style; }
    void setStyle(const QString &v) { m_style = v; }
    bool IsNUll() const { return m_isNull; }
    void setIsNUll(bool v) { m_isNull = v; }
    QString Dmcpt() const { return m_dmcpt; }
    void setDmcpt(const QString &v) { m_dmcpt = v; }
    // The field's value: invalid until a record or a code sets it; a date column comes as a QDate.
    QVariant Dmcod() const { return m_dmcod; }
    void setDmcod(const QVariant &v) { m_dmcod = v; }
    QString CodeTable() const { return m_codeTable; }
    void setCodeTable(const QString &v) { m_codeTable = v; }
    QString FieldLength() const { return m_fieldLength; }
    void setFieldLength(const QString &v) { m_fieldLength = v; }
    QString FieldType() const { return m_fieldType; }
    void setFieldType(const QString &v) { m_fieldType = v; }
    QString ItemDesc() const { return m_itemDesc; }
    void setItemDesc(const QString &v) { m_itemDesc = v; }
    QString ItemName() const { return m_itemName; }
    void setItemName(const QString &v) { m_itemName = v; }
    QString TblName() const { return m_tblName; }
    void setTblName(const QString &v) { m_tblName = v; }

    // The child collection; reading it creates an empty one when none is held.
    cFieldItems &childItems();
    bool hasChildItems() const { return bool(m_children); }

private:
    QString m_fldExplain;
    QString m_fldOrder;
    qint16 m_fldWidth = 0;
    QString m_check;
    QString m_style;
    bool m_isNull = false;
    QString m_dmcpt;
    QVariant m_dmcod;
    QString m_codeTable;
    QString m_fieldLength;
    QString m_fieldType;
    QString m_itemDesc;
    QString m_itemName;
    QString m_tblName;
    std::unique_ptr<cFieldItems> m_children;
};

} // namespace dossora
