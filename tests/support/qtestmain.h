#pragma once

#include "testenv.h"

#include <QApplication>
#include <QTest>

// The main of a QtTest executable: as QTEST_MAIN, after PrepareTestProcess.
#define VINDARO_QTEST_MAIN(TestObject)                                                                                 \
    int main(int argc, char** argv)                                                                                    \
    {                                                                                                                  \
        PrepareTestProcess();                                                                                          \
        QApplication app(argc, argv);                                                                                  \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
