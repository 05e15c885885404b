#pragma once
// The summary of achievements: for each ticked candidate a sheet of counts and
// short tables, filled from the template's working copy into a new file and
// opened with the desktop's word processor (see DocumentOutputFiles.h).

#include "core/output/OutputObject.h"

namespace quendal {

struct AppState;

class clsReportPersonHZ : public DocumentOutput {
public:
    explicit clsReportPersonHZ(const AppState &state) : m_state(state) {}

protected:
    bool produceDocument(const QString &) override { return FillHZDoc(); }
    // Said as the failure it reports.
    QString loopErrorText() const override { return QStringLiteral("成果事迹汇总表输出出错！"); }

private:
    // Fills, saves and opens the current candidate's sheet; false after a message.
    bool FillHZDoc();

    const AppState &m_state;
};

} // namespace quendal
