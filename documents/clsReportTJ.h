#pragma once
// The recommendation document: for each ticked candidate the nomination form,
// filled from the candidate's dossier into a copy of its template and opened
// with the desktop's word processor.

#include "OutputObject.h"

namespace quendal {

struct AppState;

class clsReportTJ : public DocumentOutput {
public:
    explicit clsReportTJ(const AppState &state) : m_state(state) {}

protected:
    bool produceDocument(const QString &) override { return FillApplyDoc(); }
    QString loopErrorText() const override { return QStringLiteral("推荐表输出出错！"); }

private:
    // Fills and opens the current candidate's document; false after a message.
    bool FillApplyDoc();

    const AppState &m_state;
};

} // namespace quendal
