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

    // The window manager frames a window and tells its frame a moment after mapping or moving it,
    // later on a busy machine: waits until the frame has not moved for half a second.
    static bool settled(const QWidget* window)
    {
        QPoint last = window->frameGeometry().topLeft();
        for (int quiet = 0, round = 0; round < 300; ++round) {
            QTest::qWait(100);
            const QPoint now = window->frameGeometry().topLeft();
            quiet = now == last ? quiet + 1 : 0;
            last = now;
            if (quiet == 5)
                return true;
        }
        return false;
    }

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
        QList<QPoint> clients;
        QList<QPoint> frames;
        for (int opening = 0; opening < 4; ++opening) {
            auto dialog = std::make_unique<TSavefrm>(&settings, &owner);
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
            QVERIFY(settled(dialog.get()));
            if (opening == 0) {
                const QPoint target = dialog->pos() + QPoint(37, 23);
                dialog->move(target);
                QTRY_COMPARE_WITH_TIMEOUT(dialog->pos(), target, 10000);
                QVERIFY(settled(dialog.get()));
            }
            clients << dialog->geometry().topLeft();
            // The frame's place when the window manager has told it (it may tell it late).
            frames << (dialog->frameGeometry() != dialog->geometry() ? dialog->frameGeometry().topLeft() : QPoint());
            dialog->done(QDialog::Rejected);
            places << QPoint(settings.Ini().ReadInt(QStringLiteral("Save-Dimensions"), QStringLiteral("Left"), -1),
                             settings.Ini().ReadInt(QStringLiteral("Save-Dimensions"), QStringLiteral("Top"), -1));
        }
        for (int i = 1; i < places.size(); ++i) {
            QCOMPARE(places[i], places[0]);
            QCOMPARE(clients[i], clients[0]);
            if (!frames[i].isNull() && !frames[0].isNull())
                QCOMPARE(frames[i], frames[0]);
        }
    }
};

VINDARO_QTEST_MAIN(PlacementWmTest)
#include "placement_wm_test.moc"
