#pragma once
// An editor window for panel tests: records what a panel asks of it (buttons
// pressed, saves), answers with what the test sets.

#include "editor/EditorHost.h"

#include <QHash>
#include <QSqlDatabase>
#include <QStringList>

#include <functional>

class FakeEditorHost : public dossora::EditorHost {
public:
    explicit FakeEditorHost(QSqlDatabase db) : m_db(std::move(db)) {}

    bool isButtonEnabled(const QString &key) const override { return enabled.value(key, true); }
    void setButtonEnabled(const QString &key, bool on) override { enabled[key] = on; }
    void pressButton(const QString &key) override { pressed << key; }
    bool savePanel(dossora::InfoSetPanel &) override
    {
        ++saves;
        if (saveSucceeds && onSave)
            onSave();
        return saveSucceeds;
    }
    QString photoPath() const override { return photos; }
    QString currentSetKey() const override { return setKey; }
    QSqlDatabase connection() const override { return m_db; }

    QHash<QString, bool> enabled; // a button not named here is enabled
    QStringList pressed;
    int saves = 0;
    bool saveSucceeds = true;
    std::function<void()> onSave; // runs on a save that succeeds
    QString photos;
    QString setKey;

private:
    QSqlDatabase m_db;
};
