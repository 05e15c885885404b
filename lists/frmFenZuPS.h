#pragma once
// The review table of one review group's candidates (a separate window).

#include "lists/ReviewTableWindow.h"

namespace quendal {

class frmFenZuPS : public ReviewTableWindow {
    Q_OBJECT
public:
    explicit frmFenZuPS(AppState &state, QWidget *parent = nullptr);
};

} // namespace quendal
