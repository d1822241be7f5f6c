// Windows that keep their place in the settings, opened and closed again and again on an X server
// with a real window manager: each opens where it was left, not one frame further on.

#include "qtestmain.h"
#include "savefrm.h"
#include "settings.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

class PlacementWmTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The test only means something with a window manager drawing frames.
        QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
                 "runs under tests/support/withwm.sh (Xvfb and openbox)");
    }

    // As in the program: a dialog of the main window, opened and closed four times, moved once.
    void saveDialogOpensWhereItWasLeft()
    {
        QTemporaryDir temp;
        QVERIFY(temp.isValid());
        SettingsFile settings(temp.filePath(QStringLiteral("kor.ini")));
        QWidget owner;
        owner.resize(900, 700);
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QList<QPoint> places;
        QList<QPoint> frames;
        for (int opening = 0; opening < 4; ++opening) {
            auto dialog = std::make_unique<TSavefrm>(&settings, &owner);
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
            // The window manager frames the window a moment after mapping it.
            QTest::qWait(1000);
            if (opening == 0) {
                dialog->move(dialog->pos() + QPoint(37, 23));
                QTest::qWait(200);
            }
            frames << dialog->frameGeometry().topLeft();
            dialog->done(QDialog::Rejected);
            places << QPoint(settings.Ini().ReadInt(QStringLiteral("Save-Dimensions"), QStringLiteral("Left"), -1),
                             settings.Ini().ReadInt(QStringLiteral("Save-Dimensions"), QStringLiteral("Top"), -1));
        }
        for (int i = 1; i < places.size(); ++i) {
            QCOMPARE(places[i], places[0]);
            QCOMPARE(frames[i], frames[0]);
        }
    }
};

VINDARO_QTEST_MAIN(PlacementWmTest)
#include "placement_wm_test.moc"
