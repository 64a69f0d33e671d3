// Text on the test decks' pages needs fonts, which need the application.

#include <QGuiApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // No display is needed, also when the tests are only listed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
