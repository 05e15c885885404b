#pragma once
// A disk without a free block under one folder, for root too and without a mount:
// while the object lives, every write(2) of this process to a file below the folder
// fails with ENOSPC, as the system says it on a full disk, and Qt reports it in the
// words it uses for it ("No space left on device", or its translation). Files
// elsewhere are written as usual. It works by standing in for the C library's write()
// in the test program, which Qt's file engine calls.
//
// ChineseSystemTexts installs Qt's Chinese translation of its own texts (the system's
// errors among them) for the object's lifetime, as the program does at its start.

#include <QString>

#include <memory>

class QTranslator;

class NoSpaceLeft {
public:
    explicit NoSpaceLeft(const QString &folder);
    ~NoSpaceLeft();
    NoSpaceLeft(const NoSpaceLeft &) = delete;
    NoSpaceLeft &operator=(const NoSpaceLeft &) = delete;
};

class ChineseSystemTexts {
public:
    ChineseSystemTexts();
    ~ChineseSystemTexts();
    ChineseSystemTexts(const ChineseSystemTexts &) = delete;
    ChineseSystemTexts &operator=(const ChineseSystemTexts &) = delete;
    // Whether the translation was found and installed.
    bool installed() const { return m_installed; }

private:
    std::unique_ptr<QTranslator> m_translator;
    bool m_installed = false;
};
