#pragma once
// Points HOME and the XDG configuration at a folder of the test's own for the lifetime
// of the object, so that the desktop's documents folder is <home>/Documents and no
// output lands in the user's own.

#include <QByteArray>
#include <QDir>
#include <QString>

class ScopedDocuments {
public:
    explicit ScopedDocuments(const QString &home)
        : m_home(qgetenv("HOME")), m_config(qgetenv("XDG_CONFIG_HOME")), m_folder(QDir(home).filePath("Documents"))
    {
        QDir().mkpath(home);
        qputenv("HOME", home.toUtf8());
        qputenv("XDG_CONFIG_HOME", QDir(home).filePath(".config").toUtf8());
    }
    ~ScopedDocuments()
    {
        qputenv("HOME", m_home);
        qputenv("XDG_CONFIG_HOME", m_config);
    }
    ScopedDocuments(const ScopedDocuments &) = delete;
    ScopedDocuments &operator=(const ScopedDocuments &) = delete;

    // <home>/Documents, set here and not asked of the program: outputs are expected
    // there. It need not exist yet.
    QString expectedFolder() const { return m_folder; }

private:
    QByteArray m_home, m_config;
    QString m_folder;
};
