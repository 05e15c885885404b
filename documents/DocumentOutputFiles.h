#pragma once
// The files of a document output and the one way each candidate's document is made.
//
// The template lies in the program folder's "WordMod"; its working copy in the user's
// documents folder is made from it only when missing, so that a copy the user adapted is
// used as it is. The working copy is only ever read: every filled document goes to a new
// file beside it, "<template>_<candidate>_<time stamp>.docx", which is then opened with
// the desktop's program. So no document inherits another candidate's texts, and no
// template, working copy or earlier output is ever written over.

#include <QString>

#include <functional>

namespace quendal {

struct AppState;
class SetWord;

class DocumentOutputFiles {
public:
    // templateFile: the template's file name, extension included.
    DocumentOutputFiles(const AppState &state, const QString &templateFile);

    QString templatePath() const { return m_templatePath; }
    // Empty when the system names no documents folder.
    QString documentsFolder() const { return m_documentsFolder; }
    QString workingCopy() const { return m_workingCopy; }
    // The template's name without its extension: the first part of every output's name.
    QString baseName() const { return m_baseName; }

    // Makes the working copy unless there is one: the documents folder is created when
    // missing and the template copied. An existing copy is left as it is. False, with the
    // reason in *why, when no copy can be made (the template missing, say) or what is
    // there is no regular file (a folder, a pipe, a device).
    bool prepareWorkingCopy(QString *why) const;

private:
    QString m_templatePath;
    QString m_documentsFolder;
    QString m_workingCopy;
    QString m_baseName;
};

// One candidate's document.
struct DocumentJob {
    QString templateFile; // in the program folder's "WordMod"
    QString a00;          // the candidate
    QString title;        // the output's ClsName: the title of its messages
    QString errorText;    // the message of any failure once the working copy is there
};

// Fills the working copy's contents through fill, which returns the candidate's name
// for the output's file name, then saves it to a new file and opens that. The candidate
// id is checked before anything else happens.
//
// The working copy failing shows the file-operation message (exclamation icon, "注意").
// Any other failure (a bad id, an unreadable working copy, a query, a bookmark, the
// save) shows job.errorText with the information icon under job.title, the file and the
// cause in the box's details; then no output file is left and nothing is opened. A
// document the desktop cannot open stays saved and the user is told where it is.
// True when the document was saved.
bool produceFilledDocument(const AppState &state, const DocumentJob &job, const std::function<QString(SetWord &)> &fill);

} // namespace quendal
