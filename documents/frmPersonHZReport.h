#pragma once
// The summaries of achievements of the ticked candidates (a separate window).

#include "documents/DocumentOutputWindow.h"

namespace quendal {

class frmPersonHZReport : public DocumentOutputWindow {
    Q_OBJECT
public:
    explicit frmPersonHZReport(AppState &state, QWidget *parent = nullptr);
};

} // namespace quendal
