// GoogleTest entry for tests that need Qt's event loop (sockets, timers).
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
