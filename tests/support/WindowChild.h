#pragma once
// Windows keep their widgets to themselves: tests reach them by object name.

#include <QObject>
#include <QString>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

// The child of `window` of type T with this object name. A missing one fails the test and
// throws, so that the test stops there instead of using a null pointer.
template <typename T>
T *child(const QObject &window, const QString &name)
{
    T *found = window.findChild<T *>(name);
    if (!found) {
        const std::string what = "no child " + name.toStdString() + " in " + window.objectName().toStdString();
        ADD_FAILURE() << what;
        throw std::logic_error(what);
    }
    return found;
}
