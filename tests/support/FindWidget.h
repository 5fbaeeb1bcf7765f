#pragma once

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

// The control of `window` with that documented objectName; the test fails, and the result is null,
// when there is none.
template <typename T> T* findWidget(const QObject& window, const char* name)
{
    T* found = window.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}
