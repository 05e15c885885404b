#pragma once
// The comprehensive review table of a unit's candidates (a separate window).

#include "lists/ReviewTableWindow.h"

namespace quendal {

class frmPingShen : public ReviewTableWindow {
    Q_OBJECT
public:
    explicit frmPingShen(AppState &state, QWidget *parent = nullptr);
};

} // namespace quendal
