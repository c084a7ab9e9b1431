#include "support/TestRuntimeFolder.h"

#include <QApplication>
#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(CorvanePlugin)
Q_IMPORT_QML_PLUGIN(CorvaneTestKitPlugin)

int main(int argc, char **argv)
{
    const TestRuntimeFolder runtime;
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    // The product links Qt Widgets and treats qApp as a QApplication.
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
