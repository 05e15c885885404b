#pragma once
// The recommendation document: for each ticked candidate the nomination form,
// filled from the candidate's dossier (basic record, photo, information sets),
// saved to a new file and opened with the desktop's word processor. The form is
// read from the template's working copy in the documents folder, which stays as
// it is (see DocumentOutputFiles.h).

#include "core/output/OutputObject.h"

namespace quendal {

struct AppState;

class clsReportTJ : public DocumentOutput {
public:
    explicit clsReportTJ(const AppState &state) : m_state(state) {}

protected:
    bool produceDocument(const QString &) override { return FillApplyDoc(); }
    QString loopErrorText() const override { return QStringLiteral("推荐表输出出错！"); }

private:
    // Fills, saves and opens the current candidate's document; false after a
    // message. Sector groups get the experts' form, recommended by their association.
    bool FillApplyDoc();

    const AppState &m_state;
};

} // namespace quendal
