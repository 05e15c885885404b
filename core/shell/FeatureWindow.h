#pragma once
// What every window opened from a menu item of the main window offers it.
//
// A feature window derives from QWidget (or QDialog) and from FeatureWindow.
// The main window creates it afresh through its factory (FeatureWindows.h),
// calls LoadForm, and shows it only when IsLoadError stayed false. It disables
// the menu item while the window exists and enables it again when the window
// is destroyed, so the window itself has nothing to do for that.

namespace quendal {

class FeatureWindow {
public:
    virtual ~FeatureWindow();

    // Set false when loading starts and true when loading fails, after the
    // window has shown its own error; the main window then discards it.
    bool IsLoadError = false;

    // Loads the window before it is shown. A failure the window does not
    // handle itself is thrown; the main window reports it under the menu
    // item's title and discards the window.
    virtual void LoadForm() = 0;
};

} // namespace quendal
