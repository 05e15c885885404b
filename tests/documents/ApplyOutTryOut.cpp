// Runs the report-designer recommendation form, which no menu reaches, on a program folder:
//
//   applyout --home DIR [--pdf OUT] [--preview] [--pages 1,2,9] ID...
//
// Without --pdf the pages go to the default printer (or the preview with --preview). With
// --pdf they all go into one PDF file instead, nothing waits for a spooler and the question
// between previewed candidates is answered with go on. Message boxes are written to
// standard error; the result of PrinterOut to standard output.
#include "core/shell/AppState.h"
#include "core/shell/ProgramFiles.h"
#include "documents/PdfPageOutput.h"
#include "documents/clsApplyOut.h"

#include "platform/Db.h"
#include "platform/Events.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDialog>
#include <QDir>
#include <QTextStream>

#include <cstdio>

namespace {

// Stands in for the message boxes of a run with nobody at the screen: the text goes to standard
// error and the call returns at once, so no box can hold up the output.
class ConsoleMessages : public platform::MessageService {
public:
    platform::Answer show(const platform::MessageRequest &request) override
    {
        QTextStream(stderr) << "[" << request.title << "] " << request.text << Qt::endl;
        // The answer is the one that the box's button set gives for Escape, so a question counts
        // as dismissed and not as agreed to.
        return platform::escapeAnswer(request.buttons);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("推荐书（报表）试运行"));
    parser.addHelpOption();
    const QCommandLineOption homeOption(QStringLiteral("home"), QStringLiteral("program folder"),
                                        QStringLiteral("DIR"));
    const QCommandLineOption pdfOption(QStringLiteral("pdf"), QStringLiteral("write the pages to this PDF file"),
                                       QStringLiteral("OUT"));
    const QCommandLineOption previewOption(QStringLiteral("preview"), QStringLiteral("preview instead of printing"));
    const QCommandLineOption pagesOption(QStringLiteral("pages"), QStringLiteral("pages to produce (default: all)"),
                                         QStringLiteral("LIST"));
    parser.addOptions({homeOption, pdfOption, previewOption, pagesOption});
    parser.addPositionalArgument(QStringLiteral("ID"), QStringLiteral("candidate ids"), QStringLiteral("ID..."));
    parser.process(app);
    // Both the program folder and at least one id are required. showHelp ends the process with
    // status 2, so the code below can rely on having them.
    if (!parser.isSet(homeOption) || parser.positionalArguments().isEmpty())
        parser.showHelp(2);

    QList<int> pages;
    if (parser.isSet(pagesOption)) {
        // Empty parts are skipped and blanks trimmed, so "1, 2,,9" gives pages 1, 2 and 9. The
        // order and any repeats are passed on as typed.
        for (const QString &part : parser.value(pagesOption).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const int page = part.trimmed().toInt(&ok);
            // Pages run from 1 to 10. A single bad part such as "0", "11" or "x" ends the run with
            // status 2 before the database is opened.
            if (!ok || page < 1 || page > 10) {
                QTextStream(stderr) << "bad page: " << part << Qt::endl;
                return 2;
            }
            pages << page;
        }
    } else {
        for (int k = 1; k <= 10; ++k)
            pages << k;
    }

    quendal::AppState state;
    state.ProgramDir = QDir(parser.value(homeOption)).absolutePath();
    state.PhotoPath = QDir(state.ProgramDir).filePath(quendal::files::Photos);
    QString error;
    if (!platform::db::openDatabase(QDir(state.ProgramDir).filePath(quendal::files::Database), state.DbConnName,
                                    &error)) {
        QTextStream(stderr) << error << Qt::endl;
        return 1;
    }

    ConsoleMessages messages;
    // The service is held by pointer to a local object, so it is taken out again before main
    // returns.
    platform::setMessageService(&messages);

    QStringList quoted;
    // Each id becomes an SQL text literal with its own quotes doubled: ab'c turns into 'ab''c'.
    // The loop variable is a copy because replace changes the string in place.
    for (QString id : parser.positionalArguments())
        quoted << QLatin1Char('\'') + id.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');

    quendal::clsApplyOut form(state);
    form.setClsName(QStringLiteral("推荐书输出"));
    form.setPrintPreview(parser.isSet(previewOption));
    form.setDbsConnection(state.DbConn());
    // The ids form a bracketed SQL list such as ('a','b'). It cannot come out as (), since a run
    // without ids has already ended above.
    form.setA00Lst(QLatin1Char('(') + quoted.join(QLatin1Char(',')) + QLatin1Char(')'));
    form.setPrintPage(quendal::clsApplyOut::pagesOf(pages));

    std::shared_ptr<quendal::PdfPageOutput> pdf;
    // The PDF output is shared with the form because main still needs it after PrinterOut, to
    // count the pages and finish the file. It stays null without --pdf.
    if (parser.isSet(pdfOption)) {
        pdf = std::make_shared<quendal::PdfPageOutput>(parser.value(pdfOption));
        form.setPageOutput(pdf);
        platform::setInstantWaits(true);
        // Answers dialogs in place of a user. Only dlgPrintGoOn is accepted, by calling its OK
        // handler by name so that the dialog's own code runs too; any other dialog is rejected.
        platform::setModalHook([](QDialog &dialog) {
            QTextStream(stderr) << "[" << dialog.objectName() << "] 确定" << Qt::endl;
            if (dialog.objectName() == QLatin1String("dlgPrintGoOn")) {
                QMetaObject::invokeMethod(&dialog, "cmdOk_Click");
                return int(QDialog::Accepted);
            }
            dialog.reject();
            return int(QDialog::Rejected);
        });
    }

    const bool result = form.PrinterOut();
    QTextStream(stdout) << "PrinterOut: " << (result ? "True" : "False") << Qt::endl;
    // The exit status follows PrinterOut, but a PDF that cannot be finished turns a success into 1
    // further down. A run that made no page skips finish and keeps the status set here.
    int status = result ? 0 : 1;
    if (pdf) {
        if (pdf->pageCount() == 0) {
            QTextStream(stdout) << "no page" << Qt::endl;
        } else if (pdf->finish()) {
            QTextStream(stdout) << pdf->pageCount() << " pages: " << parser.value(pdfOption) << Qt::endl;
        } else {
            QTextStream(stderr) << pdf->errorString() << Qt::endl;
            status = 1;
        }
    }
    platform::setMessageService(nullptr);
    return status;
}
