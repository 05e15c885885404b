#pragma once
// The recommendation documents of the ticked candidates (a child window).

#include "documents/DocumentOutputWindow.h"

namespace quendal {

class frmPersonApplyOut : public DocumentOutputWindow {
    Q_OBJECT
public:
    explicit frmPersonApplyOut(AppState &state, QWidget *parent = nullptr);
};

} // namespace quendal
