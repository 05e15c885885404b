/*
 * Fills the nomination form for the current candidate. A callback runs the queries and writes
 * their results into the open document: the header row, the details row and the photo first, then
 * each information set in turn. It returns the candidate's name, and produceFilledDocument gets it
 * together with the template, the id and the error text. Whether the unit is a sector group
 * decides both the template and the recommender.
 */
#include "documents/clsReportTJ.h"

#include "core/common/PublicFunction.h"
#include "core/shell/AppState.h"
#include "core/shell/ProgramFiles.h"
#include "documents/ApplyDocQueries.h"
#include "documents/DocumentOutputFiles.h"
#include "documents/SetWord.h"

#include "platform/Clock.h"
#include "platform/Db.h"

#include <QDir>

namespace quendal {

namespace {

const QString ApplyTemplate = QStringLiteral("VelmarArvesh的科学、技术、管理专家候选人推荐书.docx");
const QString ExpertApplyTemplate = QStringLiteral("VelmarArvesh的科学、技术、管理专家候选人推荐书（专家推荐）.docx");
// Sector groups recommend through the experts' association, whatever the dossier names.
const QString ExpertRecommender = QStringLiteral("Velmar专家联谊会");

// Each name serves twice, as the column read and as the bookmark written, so a column alias in the
// query has to match the template's bookmark.
void fillFrom(SetWord &word, const platform::db::RowSet &rs, const QStringList &bookmarks)
{
    for (const QString &name : bookmarks)
        word.ReplaceBookmark(name, GetFieldStr(rs.value(name), FieldStrMode::Trimmed));
}

} // namespace

bool clsReportTJ::FillApplyDoc()
{
    const bool expert = m_state.UnitKind == UnitKind::SectorGroup;
    const QString a00 = m_currentA00;
    const QSqlDatabase db = m_db;
    const AppState &state = m_state;
    const auto fill = [&](SetWord &word) {
        namespace q = ApplyDocQueries;
        const QVariantList id{a00};

        // Without the candidate's row the first field read fails, and so does the document.
        const auto header = platform::db::query(db, q::header(), id);
        const QString name = GetFieldStr(header.value(QStringLiteral("A0101")), FieldStrMode::Trimmed);
        word.ReplaceBookmark(QStringLiteral("A0101_1"), name);
        word.ReplaceBookmark(QStringLiteral("A0115_1"),
                             GetFieldStr(header.value(QStringLiteral("A0115")), FieldStrMode::Trimmed));
        word.ReplaceBookmark(QStringLiteral("B0101"),
                             expert ? ExpertRecommender
                                    : GetFieldStr(header.value(QStringLiteral("B0101")), FieldStrMode::Trimmed));

        word.ReplaceBookmark(
            QStringLiteral("nowdate"),
            GetFieldStr(platform::Clock::today().toString(QStringLiteral("yyyy年MM月dd日")), FieldStrMode::Trimmed));

        const auto details = platform::db::query(db, q::details(), id);
        fillFrom(word, details, q::detailBookmarks());

        // A photo folder set in the state wins over the program's own one; the picture's file name
        // is the candidate id plus ".jpg".
        const QString photos = state.PhotoPath.isEmpty() ? state.programFile(files::Photos) : state.PhotoPath;
        word.ReplaceBookmarkWithPic(QStringLiteral("pic"), QDir(photos).filePath(a00 + QStringLiteral(".jpg")));

        for (const SetQuery &set : q::sets()) {
            auto rs = platform::db::query(db, set.sql, id);
            // An information set without rows is skipped before any field is read, so its places
            // in the form stay as the template has them.
            if (rs.recordCount() == 0)
                continue;
            rs.moveFirst();
            // A set without a bookmark is a single record: its first row goes to the bookmarks
            // named like its columns. A set with one goes into the table found there.
            if (set.bookmark.isEmpty())
                fillFrom(word, rs, rs.fieldNames());
            else
                word.InsertDataToTable(set.bookmark, rs, set.templateRows, set.reposition);
        }
        return name;
    };
    // fill refers to locals of this method, so it may only be called while this call runs and must
    // not be stored.
    return produceFilledDocument(
        m_state, {expert ? ExpertApplyTemplate : ApplyTemplate, a00, m_clsName, loopErrorText()}, fill);
}

} // namespace quendal
