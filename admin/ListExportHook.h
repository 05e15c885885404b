#pragma once
// How the candidate browser copies its list into a workbook. The export lives in the
// lists subsystem, which the administration does not link: the program installs it here
// at start-up. Without it the browser's export button stays disabled.

#include <QString>

#include <functional>

namespace quendal {

class ListView;

// The list, whether only its ticked rows go, and the output's name.
using ListExportHook = std::function<void(ListView *lv, bool onlyChecked, const QString &name)>;

// An empty hook takes the export away. Windows already open keep their button's state.
void setListExportHook(ListExportHook hook);
const ListExportHook &listExportHook();

} // namespace quendal
