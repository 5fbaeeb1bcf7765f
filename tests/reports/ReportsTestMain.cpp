#include <QGuiApplication>

#include <gtest/gtest.h>

// Reports paint text, which needs a GUI application; no window is shown.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
