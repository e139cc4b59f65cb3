#pragma once

// Shared set-up of the window's tests: the program's own Qt application (Spanish, numbers with
// the point, allocation failures reported), settings kept in a temporary folder, offscreen.

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "app/Application.h"

// Runs the test object `TestClass` inside a CQuelvoApplication whose settings live in a
// temporary folder, so no test reads or writes the user's files.
#define QUELVO_SHELL_TEST_MAIN(TestClass)                                                  \
  int main(int argc, char** argv) {                                                        \
    QTemporaryDir settingsDir;                                                             \
    qputenv("XDG_CONFIG_HOME", settingsDir.path().toLocal8Bit());                          \
    QStandardPaths::setTestModeEnabled(true);                                              \
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path()); \
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir.path());    \
    CQuelvoApplication application(argc, argv);                                            \
    TestClass test;                                                                        \
    return QTest::qExec(&test, argc, argv);                                                \
  }
