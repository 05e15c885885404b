#pragma once
// Fixtures of the overview list tests: candidates of each kind in a fresh program folder,
// the print recorder in place of the printers, and the recorded pages read back.

#include "WindowFixture.h"

#include "PrintRecorder.h"
#include "ReportCaptions.h"
#include "TestRows.h"
#include "platform/PrintService.h"
#include "tests/formats/report/PdfReadback.h"

#include <QFile>
#include <QTemporaryDir>

struct ListOutFixture : WindowFixture {
    PrintRecorder recorder{PrintRecorder::Output::Pdf, reportCaptions};
    QTemporaryDir pdfDir;

    ListOutFixture() { platform::PrintService::instance().resetDefaults(); }
    ~ListOutFixture() override { platform::PrintService::instance().resetDefaults(); }

    // Candidate n: named "候选人n", of the kind, in order n, male, party member, professor,
    // born in 1970, working at "单位n" as secretary.
    void addCandidate(int n, int kind = 1)
    {
        sql("insert into A01 (A00, A0101, A0102, A0104, A0105, A0112, A0113, A0115, A0115A, A0136, A0199) "
            "values (?, ?, '1', '1970-06-15', '01', '011', '001A', ?, '001000000000000', ?, ?)",
            {candidateId(n), QStringLiteral("候选人%1").arg(n), QStringLiteral("单位%1").arg(n), kind, n});
    }
    void addCandidates(int count, int kind = 1, int from = 1)
    {
        for (int n = from; n < from + count; ++n)
            addCandidate(n, kind);
    }

    // The seven captions of row i (1 to 8) of a recorded page: number, name, sex, party,
    // age, title, unit and post.
    static QStringList row(const RecordedPage &page, int i)
    {
        constexpr int headerLabels = 13;
        return page.captions.mid(headerLabels + (i - 1) * 7, 7);
    }
    // lblUnitNme, lblPage, lblPages of a recorded page.
    static QStringList header(const RecordedPage &page) { return page.captions.mid(2, 3); }

    // pdftotext's reading of a recorded page.
    QString pageText(int index)
    {
        const QString path = pdfDir.filePath(QStringLiteral("page%1.pdf").arg(index));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(recorder.pages().at(index).pdf);
        file.close();
        return pdfText(path);
    }
};
