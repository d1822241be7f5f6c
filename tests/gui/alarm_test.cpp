// Klaxira's window, settings dialog and single-instance guard, on a temporary program directory
// with a database of watched articles and a fake clock.
#include "alarmkeys.h"
#include "siteclock.h"
#include "settings.h"
#include "alarmtray.h"
#include "alarmwindow.h"
#include "autostart.h"
#include "fakeservices.h"
#include "optionsform.h"
#include "programdir.h"
#include "qtestmain.h"
#include "singleinstance.h"
#include "storeformats.h"
#include "watchmodel.h"
#include "watchrefresher.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QToolBar>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QSpinBox>
#include <QFont>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <sqlite3.h>

using Klaxira::Tmainfrm;

namespace {

// Everything the program needs in its directory; `without` is left out.
QStringList programFiles(const QString& without = {})
{
    // The four files a start looks for in the program directory; `removeAll` drops every entry
    // equal to `without`, and because the four names differ, at most one is removed.
    QStringList files{QStringLiteral("rules.so"), QStringLiteral("rules.ini"), QStringLiteral("db.sqlite"),
                      QStringLiteral("alarm.wav")};
    files.removeAll(without);
    return files;
}

// Runs one or more SQL statements on the database at `dbPath`. A failing QCOMPARE or QVERIFY here
// returns only from this helper, not from the calling test, so the caller goes on after a failed
// insert.
void runSql(const QString& dbPath, const QString& sql)
{
    sqlite3* db = nullptr;
    // `encodeName` converts the path to the local file system's 8-bit encoding, which
    // `sqlite3_open` expects as a C string.
    QCOMPARE(sqlite3_open(QFile::encodeName(dbPath).constData(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    // SQLite leaves `error` null on success, so the fallback keeps `fromUtf8` off a null pointer.
    // The text is copied before `sqlite3_free` releases SQLite's buffer.
    const QString message = QString::fromUtf8(error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    // The check comes after the free and close, so a failed statement still releases the message
    // and the handle first.
    QVERIFY2(rc == SQLITE_OK, qPrintable(message));
}

// Calls `action` with the modal dialog that is about to open, then the dialog's `done`.
template <typename Action> void whenDialogOpens(Action action)
{
    // A zero-delay single shot runs only once the event loop spins. Here that is the modal loop
    // the dialog starts, so `activeModalWidget` is the dialog by then. It must therefore be armed
    // before the call that opens the dialog, never after it.
    QTimer::singleShot(0, [action] {
        auto* dialog = qobject_cast<Toptionsfrm*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        action(*dialog);
    });
}

} // namespace

// Each slot builds its own `Run`, so no slot depends on files, settings or windows left behind by
// another. The single-instance slots at the end share a system-wide name with any other running
// copy.
class AlarmWindowTest : public QObject
{
    Q_OBJECT

private:
    // Per-test fixture: fake host services, a temporary program directory and counters that the
    // window's callbacks fill. Windows made by `window()` capture `this`, so they must be
    // destroyed before the `Run`; every test declares them after it for that reason.
    struct Run
    {
        // By default all four program files are copied. A test passes a shorter list to check how
        // startup reacts to a missing file.
        explicit Run(const QStringList& files = programFiles()) : dir(files) {}
        // Declared before `dir`, so it is constructed first and destroyed last, after the
        // directory has been removed.
        ScopedFakeServices services;
        TempProgramDir dir;
        // Counts `playSound` calls; the sound file's name is ignored.
        int sounds = 0;
        QStringList notifications;
        bool notificationsShown = true; // false: no notification service takes them
        // URLs the window asked to open, in call order.
        QList<QUrl> opened;

        // Full path of the database inside the temporary directory.
        QString db() const { return dir.File(QStringLiteral("db.sqlite")); }
        // A watched article ending `secs` after the fake clock's now.
        void add(qint64 id, qint64 secs, const QString& more = {}, const QString& values = {})
        {
            // The end is relative to the fake clock, not the real one. For example, `add(1, 300)`
            // gives an article that ends five minutes after the fake now, in the storage format
            // the program reads back.
            const QString end = StorageTime::FromDateTime(services.clock.Now().addSecs(secs));
            // Chained `arg` calls fill %1 with the extra column names, both %2 with the id and %4
            // with the extra values. `add(1, 60)` inserts id 1, title "Artikel 1", watched 1.
            // `more` and `values` must each start with a comma and name as many columns as they
            // give values.
            runSql(db(), QStringLiteral("INSERT INTO Articles (id, title, watched, endtime%1) VALUES (%2, 'Artikel "
                                        "%2', 1, '%3'%4)")
                             .arg(more)
                             .arg(id)
                             .arg(end)
                             .arg(values));
        }
        // Builds the window around this run's directory and callbacks but does not call `StartUp`.
        // `useTray` false makes the window behave as if no notification area exists.
        std::unique_ptr<Tmainfrm> window(bool useTray = true)
        {
            Tmainfrm::Services s;
            s.programDir = dir.Path();
            s.useTray = useTray;
            s.playSound = [this](const QString&) {
                ++sounds;
            };
            // Records the summary only. The returned flag tells the window whether a notification
            // service took it; with false, the window opens itself instead, as one data row of the
            // alarm-type test shows.
            s.notify = [this](const QString& summary, const QString&) {
                notifications << summary;
                return notificationsShown;
            };
            s.openUrl = [this](const QUrl& url) {
                opened << url;
            };
            return std::make_unique<Tmainfrm>(std::move(s));
        }
    };

    // Looks up the model column by field name, so the checks keep working when a column file
    // reorders the columns.
    static int columnOf(Tmainfrm& window, const char* field)
    {
        return window.Model().Columns().IndexOf(QString::fromLatin1(field));
    }

    // Display text of one cell, as the model formats it for the list.
    static QString cell(Tmainfrm& window, int row, const char* field)
    {
        return window.Model().index(row, columnOf(window, field)).data().toString();
    }

private slots:
    // Each row names one required file to leave out and the tail of the message expected for it.
    // The test prepends the opening words and the file's full path.
    void startupEndsWithoutItsFiles_data()
    {
        QTest::addColumn<QString>("missing");
        QTest::addColumn<QString>("message");
        QTest::newRow("database") << QStringLiteral("db.sqlite")
                                  << QStringLiteral(
                                         "\" konnte nicht gefunden werden. Sie ist jedoch wichtig für die "
                                         "Ausführung! Installiere das Programm erneut oder kopiere die "
                                         "Datei wieder in das Verzeichnis.\nDas Programm wird jetzt beendet.");
        QTest::newRow("module") << QStringLiteral("rules.so")
                                << QStringLiteral("\" konnte nicht gefunden werden. Sie ist jedoch wichtig für die "
                                                  "Ausführung! Bitte überprüfe, ob du das Programm auch wirklich in "
                                                  "das Vindaro-Verzeichnis installiert hast.\nDas Programm wird jetzt "
                                                  "beendet.");
    }

    // Without one of its files, `StartUp` reports failure, shows exactly one message and never
    // shows the window.
    void startupEndsWithoutItsFiles()
    {
        QFETCH(QString, missing);
        QFETCH(QString, message);
        Run run(programFiles(missing));
        auto window = run.window();
        QVERIFY(!window->StartUp());
        QCOMPARE(run.services.messages.Shown().size(), std::size_t(1));
        // Expected text = fixed prefix + full path of the missing file + the row's tail, so the
        // message must name the absolute path, not just the file name.
        QCOMPARE(run.services.messages.LastText(), QStringLiteral("Die Datei \"") + run.dir.File(missing) + message);
        QVERIFY(!window->isVisible());
    }

    // A missing sound file is not fatal. One error message is shown, `StartUp` still succeeds, and
    // the alarm for the article ending in 60 s shows the window without ever calling `playSound`.
    void missingSoundIsToldAndTheProgramGoesOnSilently()
    {
        Run run(programFiles(QStringLiteral("alarm.wav")));
        run.add(1, 60);
        auto window = run.window();
        QVERIFY(window->StartUp());
        QCOMPARE(run.services.messages.Shown().size(), std::size_t(1));
        QCOMPARE(run.services.messages.Shown()[0].icon, MessageIcon::Error);
        QCOMPARE(run.services.messages.LastText(),
                 QStringLiteral("Fataler Fehler: die Alarm-Datei \"alarm.wav\" wurde nicht gefunden! Bitte wieder in "
                                "das Vindaro-Verzeichnis kopieren, oder eine andere Alarmierungsart wählen."));
        // Visible because the article ends inside the default alarm time of 10 minutes (the same
        // default the dialog tests read).
        QVERIFY(window->isVisible());
        QCOMPARE(run.sounds, 0);
    }

    // An article ending in two hours lies outside the default 10-minute alarm time. Nothing is
    // marked, the window stays hidden and the title carries no count, yet the article is still
    // listed.
    void startWithoutMarksStaysInTheTray()
    {
        Run run;
        run.add(1, 2 * 3600);
        auto window = run.window();
        QVERIFY(window->StartUp());
        QVERIFY(run.services.messages.Empty());
        QVERIFY(!window->isVisible());
        QCOMPARE(window->windowTitle(), QStringLiteral("Klaxira"));
        QCOMPARE(window->TrayHint(), QStringLiteral("Klaxira"));
        QCOMPARE(window->Model().rowCount(), 1);
    }

    void alarmTypeDecidesWindowBlinkSoundAndNotification_data()
    {
        // Expected results per row: tray present, window shown, tray icon blinking, sounds played,
        // notifications sent, and what the fake notification service answers.
        QTest::addColumn<QString>("type"); // empty: key missing
        QTest::addColumn<bool>("tray");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("blinking");
        QTest::addColumn<int>("sounds");
        QTest::addColumn<int>("notifications");
        QTest::addColumn<bool>("notificationShown"); // whether a notification service takes it
        // No AlarmType key behaves like showing the window with a sound: one sound, visible
        // window, no notification.
        QTest::newRow("default shows and sounds") << QString() << true << true << false << 1 << 0 << true;
        QTest::newRow("0 shows only") << QStringLiteral("0") << true << true << false << 0 << 0 << true;
        // Type 1 with a tray stays in the tray and blinks instead of opening the window.
        QTest::newRow("1 blinks and sounds, no window") << QStringLiteral("1") << true << false << true << 1 << 0 << true;
        // Type 1 without a tray: with nothing to blink, the alarm goes out as a notification that
        // is taken, so the window stays hidden.
        QTest::newRow("1 without tray notifies") << QStringLiteral("1") << false << false << false << 1 << 1 << true;
        // Neither a tray nor a notification: the alarm must not go unseen, the window opens.
        QTest::newRow("1 without tray and notifications shows the window")
            << QStringLiteral("1") << false << true << false << 1 << 1 << false;
        // An alarm type outside the known values gives no sound, no notification and no window,
        // yet the title still counts the alarmed articles.
        QTest::newRow("5 does nothing") << QStringLiteral("5") << true << false << false << 0 << 0 << true;
    }

    // Two articles end inside the default 10 minutes (5 and 7 minutes) and one ends three hours
    // away. Every row must therefore report an alarm for exactly 2 articles, whatever the type
    // does.
    void alarmTypeDecidesWindowBlinkSoundAndNotification()
    {
        QFETCH(QString, type);
        QFETCH(bool, tray);
        QFETCH(bool, shown);
        QFETCH(bool, blinking);
        QFETCH(int, sounds);
        QFETCH(int, notifications);
        QFETCH(bool, notificationShown);
        Run run;
        run.notificationsShown = notificationShown;
        // The file is written only for rows with a type, so the default row tests the fallback for
        // a missing key.
        if (!type.isEmpty())
            run.dir.Write(QStringLiteral("alarm.ini"), (QStringLiteral("[Main]\nAlarmType=") + type + u'\n').toUtf8());
        run.add(1, 5 * 60);
        run.add(2, 7 * 60);
        run.add(3, 3 * 3600);
        auto window = run.window(tray);
        QVERIFY(window->StartUp());
        QCOMPARE(window->isVisible(), shown);
        QCOMPARE(window->Blinking(), blinking);
        QCOMPARE(run.sounds, sounds);
        QCOMPARE(run.notifications.size(), notifications);
        QCOMPARE(window->windowTitle(), QStringLiteral("Klaxira - Alarm für 2 Artikel"));
        // The tray hint mirrors the title, so the count shows even while the window is hidden.
        QCOMPARE(window->TrayHint(), window->windowTitle());

        // The next minute brings nothing new: no second alarm.
        window->RunWatchQuery();
        // The same two articles are already alarmed, so a second query adds no sound and no
        // notification.
        QCOMPARE(run.sounds, sounds);
        QCOMPARE(run.notifications.size(), notifications);

        // Only in blinking rows: opening the window through the open/close command counts as
        // having seen the alarm and stops the blinking.
        if (blinking) {
            window->OpenCloseCmd()->trigger();
            QVERIFY(window->isVisible());
            QVERIFY(!window->Blinking());
        }
    }

    // Column layout, cell formatting, row colours and the detail panel, all driven by `kor.ini`,
    // `cols.dat` and three articles with prices.
    void listShowsTheCellsOfEveryArticleList()
    {
        Run run;
        // Colour names for the end-time text: one for an article close to its end, one for an
        // ended article. The test expects (0,255,0) and (0x80,0,0x80) for them.
        run.dir.Write(QStringLiteral("kor.ini"), "[Main]\nBitTimeColor=clLime\nNoTimeColor=clPurple\n");
        // Header line, then one tab-separated line per column with field, width, a flag and
        // caption. The line order becomes the model's column order, so `id` lands at index 1.
        const QString columns = QStringLiteral("VindaroColumns 1\nwatched\t40\t1\tGespeichert\nid\t90\t1\tNummer\n"
                                               "currencyid\t55\t1\tWährung\nregion\t55\t0\tRegion\n");
        run.dir.Write(QStringLiteral("cols.dat"), columns.toUtf8());
        // Prices are stored as integers and shown divided by 10000 with a decimal comma. For
        // example, 125000 gives 12,50 and 12345000 gives 1.234,50.
        const QString more = QStringLiteral(", currencyid, curprice, buynowprice, amount, snote, subtitle");
        run.add(1, 30 * 60, more, QStringLiteral(", 0, 125000, NULL, 2, 'Nur abholen', 'Untertitel'"));
        run.add(2, 2 * 3600, more, QStringLiteral(", 1, 12345000, 20000000, 1, NULL, NULL"));
        run.add(3, 3 * 3600, more, QStringLiteral(", 4, 10000, NULL, 1, NULL, NULL"));
        auto window = run.window();
        QVERIFY(window->StartUp());

        QTableView& list = window->List();
        QVERIFY(list.isColumnHidden(columnOf(*window, "watched")));
        QVERIFY(list.isColumnHidden(columnOf(*window, "region")));
        QVERIFY(!list.isColumnHidden(columnOf(*window, "id")));
        QCOMPARE(columnOf(*window, "id"), 1); // the file's order
        QCOMPARE(cell(*window, 0, "currencyid"), QStringLiteral("???"));
        QCOMPARE(cell(*window, 1, "currencyid"), QStringLiteral("???"));
        QCOMPARE(cell(*window, 2, "currencyid"), QStringLiteral("EUR"));
        QCOMPARE(cell(*window, 0, "curprice"), QStringLiteral("12,50"));
        QCOMPARE(cell(*window, 2, "curprice"), QStringLiteral("1,00"));
        // A NULL buy-now price gives an empty cell, not "0,00".
        QCOMPARE(cell(*window, 0, "buynowprice"), QString());
        // 20000000 / 10000 = 2000; the list cell has no thousands point, unlike the panel label
        // further down.
        QCOMPARE(cell(*window, 1, "buynowprice"), QStringLiteral("2000,00"));
        // The end is the fake now plus 30 minutes, written as dd.MM.yyyy hh:mm:ss.
        QCOMPARE(cell(*window, 0, "endtime"), QStringLiteral("12.03.2005 19:00:00"));

        // Rows alternate: even rows get (239,239,239), odd rows white.
        auto background = [&](int row) {
            return window->Model().index(row, 0).data(Qt::BackgroundRole).value<QColor>();
        };
        QCOMPARE(background(0), QColor(239, 239, 239));
        QCOMPARE(background(1), QColor(Qt::white));
        QCOMPARE(background(2), QColor(239, 239, 239));
        const int end = columnOf(*window, "endtime");
        // Row 0 ends within 30 minutes and takes the near-end colour. Row 1, two hours away, has
        // no foreground role at all, so the view's default text colour applies.
        QCOMPARE(window->Model().index(0, end).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 255, 0));
        QVERIFY(!window->Model().index(1, end).data(Qt::ForegroundRole).isValid());
        // Header captions come from `cols.dat`, not from the field names.
        QCOMPARE(window->Model().headerData(0, Qt::Horizontal).toString(), QStringLiteral("Gespeichert"));

        // The detail panel of the first row, the one ending first; the clock moves past its end.
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("lblTitle"))->text(), QStringLiteral("Artikel 1"));
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("lblSubtitle"))->text(), QStringLiteral("Untertitel"));
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("lblCurPrice"))->text(), QStringLiteral("??? 12,50"));
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("lblBuyNow"))->text(), QString());
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("lblAmount"))->text(), QStringLiteral("2"));
        QCOMPARE(window->findChild<QPlainTextEdit*>(QStringLiteral("memoNote"))->toPlainText(),
                 QStringLiteral("Nur abholen"));
        // The countdown reads days, then "T", then hh:mm:ss. Thirty minutes left gives "0T
        // 00:30:00", shown in the near-end colour.
        auto* countdown = window->findChild<QLabel*>(QStringLiteral("lblCountdown"));
        QCOMPARE(countdown->text(), QStringLiteral("0T 00:30:00"));
        QCOMPARE(countdown->palette().color(QPalette::WindowText), QColor(0, 255, 0));
        QVERIFY(window->CountdownRunning());
        // Moving the fake clock 31 minutes puts the end one minute in the past. `UpdateCountdown`
        // then shows the ended text in the ended colour and stops the countdown, and the list cell
        // switches to the same colour.
        run.services.clock.Set(run.services.clock.Now().addSecs(31 * 60));
        window->UpdateCountdown();
        QCOMPARE(countdown->text(), QStringLiteral("Artikel beendet"));
        QCOMPARE(countdown->palette().color(QPalette::WindowText), QColor(0x80, 0, 0x80));
        QVERIFY(!window->CountdownRunning());
        QCOMPARE(window->Model().index(0, end).data(Qt::ForegroundRole).value<QColor>(), QColor(0x80, 0, 0x80));

        // The next row: its buy-now price with thousands points.
        list.setCurrentIndex(window->Model().index(1, 1));
        // Unlike the list cell, the panel labels add thousands points and the currency.
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("lblBuyNow"))->text(), QStringLiteral("??? 2.000,00"));
        QCOMPARE(window->findChild<QLabel*>(QStringLiteral("lblCurPrice"))->text(), QStringLiteral("??? 1.234,50"));
        QVERIFY(window->CountdownRunning());
    }

    // Articles inside the alarm time are marked in two ways: their rows are selected, and their
    // vertical header shows a different icon. QIcon has no equality operator, so 12-pixel
    // renderings are compared instead.
    void marksAreTheSelectionAndTheRowIndicator()
    {
        Run run;
        run.add(1, 5 * 60);
        run.add(2, 3 * 3600);
        auto window = run.window();
        QVERIFY(window->StartUp());
        QItemSelectionModel* selection = window->List().selectionModel();
        // `{}` is the root parent, as for any row of a flat table model.
        QVERIFY(selection->isRowSelected(0, {}));
        QVERIFY(!selection->isRowSelected(1, {}));
        const QIcon marked = window->Model().headerData(0, Qt::Vertical, Qt::DecorationRole).value<QIcon>();
        const QIcon plain = window->Model().headerData(1, Qt::Vertical, Qt::DecorationRole).value<QIcon>();
        QVERIFY(marked.pixmap(12).toImage() != plain.pixmap(12).toImage());
    }

    // Keyboard and mouse both open the current article through `openUrl`. The URL is the window's
    // template with %s replaced by the id.
    void enterAndDoubleClickOpenTheArticleHomeAndEndMove()
    {
        Run run;
        run.add(2000001, 5 * 60);
        run.add(2000002, 3 * 3600);
        run.add(2000003, 4 * 3600);
        auto window = run.window();
        QVERIFY(window->StartUp());
        QTableView& list = window->List();
        QVERIFY(window->ArticleUrlTemplate().contains(QStringLiteral("%s")));
        // End moves to the last of the three rows, and Return then opens that row's article.
        QTest::keyClick(&list, Qt::Key_End);
        QCOMPARE(list.currentIndex().row(), 2);
        QTest::keyClick(&list, Qt::Key_Return);
        QTest::keyClick(&list, Qt::Key_Home);
        QCOMPARE(list.currentIndex().row(), 0);
        // The signal is emitted directly, avoiding real mouse events; the window reacts to it as
        // to a double click.
        emit list.doubleClicked(list.currentIndex());
        QString first = window->ArticleUrlTemplate();
        QString last = first;
        first.replace(QStringLiteral("%s"), QStringLiteral("2000001"));
        last.replace(QStringLiteral("%s"), QStringLiteral("2000003"));
        // Opening order: first the last row (via Return), then the first row (via double click).
        QCOMPARE(run.opened, (QList<QUrl>{QUrl(last), QUrl(first)}));
    }

    // With no tray, closing hides the window even though the settings say not to close to the
    // tray.
    void closingHidesToTheTrayAndOpenCloseToggles()
    {
        Run run;
        run.add(1, 60);
        auto window = run.window(false); // no tray: closing always hides
        // Written after the window is built but before `StartUp`, so the setting is read during
        // startup.
        run.dir.Write(QStringLiteral("alarm.ini"), "[Main]\nCloseToTray=0\n");
        QVERIFY(window->StartUp());
        QVERIFY(window->isVisible());
        // `close()` returns false because the close event is ignored and the window is hidden
        // instead.
        QVERIFY(!window->close());
        QVERIFY(!window->isVisible());
        window->OpenCloseCmd()->trigger();
        QVERIFY(window->isVisible());
        window->OpenCloseCmd()->trigger();
        QVERIFY(!window->isVisible());
        // A hidden window does not keep counting down.
        QVERIFY(!window->CountdownRunning());
    }

    // Background refresh: it runs without a setting, reports each round's changes, and can be
    // switched off and reconfigured in the dialog.
    void backgroundRefreshFollowsItsSettingsAndTellsWhatChanged()
    {
        Run run;
        run.add(1, 3600);
        auto window = run.window();
        QVERIFY(window->StartUp());
        TWatchRefresher* refresher = window->Refresher();
        QVERIFY(refresher && refresher->Running()); // on without a key
        // Default pause when the ini file has no key for it.
        QCOMPARE(refresher->Pause(), 5);

        // A round's news: one notification, the hint, the changed row in bold until the window closes.
        const QString text = QStringLiteral("Neues Gebot: Artikel 1 – jetzt 14,00 EUR (4 Gebote)");
        // Emitting the signal directly stands in for a finished round carrying one new bid for
        // article 1.
        emit refresher->RoundEnded({ArticleChange{1, ArticleChange::Kind::NewBid, text}});
        QCOMPARE(run.notifications, QStringList{text});
        QVERIFY(window->TrayHint().endsWith(u'\n' + text));
        QVERIFY(window->Model().index(0, 1).data(Qt::FontRole).value<QFont>().bold());
        QCOMPARE(window->Model().index(0, 1).data(Qt::ToolTipRole).toString(), text);
        // The window may be hidden or shown after startup. Showing it first makes the next trigger
        // a hide, which marks the news as seen.
        if (!window->isVisible())
            window->OpenCloseCmd()->trigger();
        window->OpenCloseCmd()->trigger(); // seen and hidden again
        QVERIFY(!window->Model().index(0, 1).data(Qt::FontRole).value<QFont>().bold());
        QVERIFY(!window->TrayHint().contains(text));
        // An empty round leaves the notification count at one.
        emit refresher->RoundEnded({}); // a round without news tells nothing
        QCOMPARE(run.notifications.size(), 1);

        // Switched off and notifications off in the dialog: stopped, and news only in hint and list.
        whenDialogOpens([](Toptionsfrm& dialog) {
            dialog.findChild<QSpinBox*>(QStringLiteral("edPause"))->setValue(12);
            dialog.findChild<QCheckBox*>(QStringLiteral("chkNotifyChanges"))->setChecked(false);
            dialog.findChild<QCheckBox*>(QStringLiteral("chkAutoRefresh"))->setChecked(false);
            dialog.accept();
        });
        window->OptionsCmdExecute();
        QVERIFY(!refresher->Running());
        QCOMPARE(refresher->Pause(), 12);
        SettingsFile ini(run.dir.File(QStringLiteral("alarm.ini")));
        QCOMPARE(ini.Get(AlarmIni::AutoRefresh), false);
        QCOMPARE(ini.Get(AlarmIni::RefreshPause), 12);
        QCOMPARE(ini.Get(AlarmIni::NotifyChanges), false);
        // With notifications off, news still reaches the tray hint but not `notify`.
        emit refresher->RoundEnded({ArticleChange{1, ArticleChange::Kind::NewBid, text}});
        QCOMPARE(run.notifications.size(), 1);
        QVERIFY(window->TrayHint().endsWith(u'\n' + text));

        // A start with the key off does not start it.
        window.reset();
        auto again = run.window();
        QVERIFY(again->StartUp());
        QVERIFY(!again->Refresher()->Running());
    }

    // `SavePlacement` writes size, position and the maximised flag to the Dimensions keys; a later
    // start restores them.
    void placementIsWrittenOnceAndRestored()
    {
        Run run;
        {
            // The inner block destroys the window before the ini file is read back.
            auto window = run.window();
            QVERIFY(window->StartUp());
            window->resize(650, 480);
            window->move(40, 50);
            window->SavePlacement();
        }
        SettingsFile ini(run.dir.File(QStringLiteral("alarm.ini")));
        // A window that is not maximised writes the state as "False".
        QCOMPARE(ini.Get(AlarmIni::DimWindowState), QStringLiteral("False"));
        QCOMPARE(ini.Get(AlarmIni::DimWidth), 650);
        QCOMPARE(ini.Get(AlarmIni::DimHeight), 480);
        QCOMPARE(ini.Get(AlarmIni::DimLeft), 40);
        QCOMPARE(ini.Get(AlarmIni::DimTop), 50);

        // With the width removed, the next start uses its default width of 736 and keeps the other
        // stored values.
        ini.Remove(AlarmIni::DimWidth); // a missing key takes its default
        auto again = run.window();
        QVERIFY(again->StartUp());
        QCOMPARE(again->size(), QSize(736, 480));
        QCOMPARE(again->pos(), QPoint(40, 50));
    }

    // A maximised window writes only its state, so the stored normal size and position survive for
    // when it is restored.
    void aMaximisedWindowWritesOnlyItsStateAndKeepsTheNumbers()
    {
        Run run;
        run.dir.Write(QStringLiteral("alarm.ini"),
                      "[Dimensions]\nLeft=5\nTop=6\nWidth=700\nHeight=500\nWindowState=true\n");
        {
            auto window = run.window();
            QVERIFY(window->StartUp());
            // The lowercase "true" in the file is read as maximised.
            QVERIFY(window->windowState() & Qt::WindowMaximized); // "true" in any case
            window->SavePlacement();
            window->SavePlacement(); // once per run
        }
        SettingsFile ini(run.dir.File(QStringLiteral("alarm.ini")));
        // The state is written back as "True", while Left and Width keep the file's values.
        QCOMPARE(ini.Get(AlarmIni::DimWindowState), QStringLiteral("True"));
        QCOMPARE(ini.Get(AlarmIni::DimLeft), 5);
        QCOMPARE(ini.Get(AlarmIni::DimWidth), 700);
    }

    // --- the settings dialog ----------------------------------------------------------------------

    void settingsOnAFreshInstallation()
    {
        // The autostart entry is removed first, so the startup box starts unchecked.
        QTemporaryDir dir;
        QFile::remove(TAutostart::EntryPath());
        SettingsFile settings(dir.filePath(QStringLiteral("alarm.ini")));
        // The first two arguments become the hour and minute fields, as the checks below show.
        Toptionsfrm dialog(0, 10, settings);
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Klaxira - Einstellungen..."));
        QCOMPARE(dialog.findChild<QSpinBox*>(QStringLiteral("edHour"))->value(), 0);
        QCOMPARE(dialog.findChild<QSpinBox*>(QStringLiteral("edMinute"))->value(), 10);
        QCOMPARE(dialog.findChild<QComboBox*>(QStringLiteral("AlarmType"))->currentText(),
                 QStringLiteral("Übersicht anzeigen und Alarmsignal"));
        QVERIFY(dialog.findChild<QCheckBox*>(QStringLiteral("chkCloseToTray"))->isChecked());
        QVERIFY(dialog.findChild<QCheckBox*>(QStringLiteral("chkKOR"))->isChecked());
        QVERIFY(!dialog.findChild<QCheckBox*>(QStringLiteral("chkStartup"))->isChecked());
        QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lblVersion"))->text(),
                 QStringLiteral("Klaxira Version 1.00"));
        QCOMPARE(dialog.findChild<QTabWidget*>(QStringLiteral("optPages"))->currentIndex(), 0);
        // Opening the dialog alone creates no settings file; only accepting writes one.
        QVERIFY2(!QFileInfo::exists(settings.Path()), "opening the dialog writes nothing");
    }

    // The hour and minute spin boxes reject anything but digits, and a zero total alarm time is
    // turned into 10 minutes when a field loses focus.
    void numberFieldsTakeDigitsOnlyAndNeverStayAtZero()
    {
        QTemporaryDir dir;
        SettingsFile settings(dir.filePath(QStringLiteral("alarm.ini")));
        Toptionsfrm dialog(1, 10, settings);
        dialog.show();
        auto* hours = dialog.findChild<QSpinBox*>(QStringLiteral("edHour"));
        auto* minutes = dialog.findChild<QSpinBox*>(QStringLiteral("edMinute"));
        QLineEdit* hourEdit = hours->findChild<QLineEdit*>();
        // Key clicks and focus changes only reach the spin boxes once the dialog is the active
        // window.
        QApplication::setActiveWindow(&dialog);
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        hours->setFocus();
        hours->selectAll();
        // None of these characters is a digit, so the selected "1" stays.
        QTest::keyClicks(hours, QStringLiteral("ab-,x"));
        QCOMPARE(hourEdit->text(), QStringLiteral("1"));
        QCOMPARE(dialog.HrValue(), 1);

        // Both at 0: leaving a field turns the minutes into 10.
        hours->selectAll();
        // Tab moves focus out of the hour field; with both fields at 0, the minutes become 10.
        QTest::keyClicks(hours, QStringLiteral("0"));
        QTest::keyClick(hours, Qt::Key_Tab);
        QCOMPARE(dialog.HrValue(), 0);
        QCOMPARE(dialog.MinValue(), 10);
        minutes->setFocus();
        minutes->selectAll();
        QTest::keyClicks(minutes, QStringLiteral("0"));
        // Losing focus in the minute field applies the same rule, so 0 turns back into 10.
        minutes->clearFocus();
        QCOMPARE(dialog.HrValue(), 0);
        QCOMPARE(dialog.MinValue(), 10);
    }

    // Cancel leaves file and monitor untouched. OK writes every field, applies the settings in
    // order and reruns the watch query at once. The autostart entry follows the startup box both
    // ways.
    void okAppliesInOrderAndRunsTheWatchQueryCancelWritesNothing()
    {
        Run run;
        QFile::remove(TAutostart::EntryPath());
        run.add(1, 5 * 60);
        run.add(2, 25 * 60);
        auto window = run.window();
        QVERIFY(window->StartUp());
        // Only the article at 5 minutes is inside the default 10 minutes; the one at 25 minutes is
        // outside.
        QCOMPARE(run.sounds, 1);

        // Raw bytes before the dialog, or empty if no file exists yet, so the comparison holds
        // either way.
        const QByteArray before = [&] {
            QFile f(run.dir.File(QStringLiteral("alarm.ini")));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        whenDialogOpens([](Toptionsfrm& dialog) {
            dialog.findChild<QSpinBox*>(QStringLiteral("edMinute"))->setValue(45);
            dialog.reject();
        });
        window->OptionsCmdExecute();
        QFile unchanged(run.dir.File(QStringLiteral("alarm.ini")));
        QCOMPARE(unchanged.open(QIODevice::ReadOnly) ? unchanged.readAll() : QByteArray(), before);
        // The rejected 45 minutes never reach the monitor, which keeps its 10.
        QCOMPARE(window->Monitor().AlarmMins(), 10);

        whenDialogOpens([](Toptionsfrm& dialog) {
            dialog.findChild<QSpinBox*>(QStringLiteral("edMinute"))->setValue(30);
            dialog.findChild<QComboBox*>(QStringLiteral("AlarmType"))->setCurrentIndex(0);
            dialog.findChild<QCheckBox*>(QStringLiteral("chkStartup"))->setChecked(true);
            dialog.findChild<QCheckBox*>(QStringLiteral("chkCloseToTray"))->setChecked(false);
            dialog.findChild<QCheckBox*>(QStringLiteral("chkKOR"))->setChecked(false);
            dialog.accept();
        });
        window->OptionsCmdExecute();
        SettingsFile ini(run.dir.File(QStringLiteral("alarm.ini")));
        QCOMPARE(ini.Get(AlarmIni::AlarmMins), 30);
        // Hours are written even though they were not changed: accepting writes all fields.
        QCOMPARE(ini.Get(AlarmIni::AlarmHours), 0);
        QCOMPARE(ini.Get(AlarmIni::AlarmType), 0);
        QVERIFY(!ini.Get(AlarmIni::CloseToTray));
        QVERIFY(!ini.Get(AlarmIni::StartupKOR));
        QVERIFY(TAutostart::Exists());
        // The query ran at once: both articles are marked and alarmed anew (type 0: no sound).
        QCOMPARE(window->windowTitle(), QStringLiteral("Klaxira - Alarm für 2 Artikel"));
        QCOMPARE(window->Monitor().AlarmedArticles().size(), 2);
        QCOMPARE(run.sounds, 1);

        whenDialogOpens([](Toptionsfrm& dialog) {
            auto* startup = dialog.findChild<QCheckBox*>(QStringLiteral("chkStartup"));
            QVERIFY(startup->isChecked());
            startup->setChecked(false);
            dialog.accept();
        });
        window->OptionsCmdExecute();
        // Unchecking startup and accepting removes the autostart entry again.
        QVERIFY(!TAutostart::Exists());
    }

    // The measured site time lives in kor.ini, which the main program may write only after Klaxira
    // started (its first start): Klaxira counts in it as soon as the file appears.
    void siteTimeOfAKorIniWrittenLaterIsUsed()
    {
        Run run;
        // Without `kor.ini` at startup, the program counts with the host clock unchanged.
        QFile::remove(run.dir.File(QStringLiteral("kor.ini")));
        auto window = run.window();
        QVERIFY(window->StartUp());
        const QDateTime local = run.services.clock.Now();
        // `HostServices::Clock()` is the clock the program reads; before the file appears it
        // equals the fake now.
        QCOMPARE(HostServices::Clock().Now(), local);
        SettingsFile kor(run.dir.File(QStringLiteral("kor.ini")));
        // -180000 ms = -180 s; the saved offset should move the program's time three minutes back.
        SiteTimeOffset{-180'000, local}.Save(kor);
        // The change is picked up asynchronously, so the comparison is retried until the timeout.
        QTRY_COMPARE(HostServices::Clock().Now(), local.addSecs(-180));
    }

    // An alarm window the settings make invalid: the message, and the panel stops counting down
    // for the article it showed.
    void invalidAlarmWindowClearsThePanel()
    {
        // Applying an alarm time of 25 hours directly makes the next query fail its check. The
        // query shows the message, stops the countdown and empties the panel.
        Run run;
        run.add(1, 5 * 60);
        auto window = run.window();
        QVERIFY(window->StartUp());
        QVERIFY(window->CountdownRunning());
        QVERIFY(!window->findChild<QLabel*>(QStringLiteral("lblTitle"))->text().isEmpty());
        AlarmOptions options;
        options.hours = 25;
        window->Monitor().ApplyOptions(options, QString());
        window->RunWatchQuery();
        QCOMPARE(run.services.messages.LastText(), QStringLiteral("Bitte prüfe die Einstellungen bezüglich der Alarmzeit!"));
        QVERIFY(!window->CountdownRunning());
        QVERIFY(window->findChild<QLabel*>(QStringLiteral("lblTitle"))->text().isEmpty());
    }

    // The toolbar's pictures come from the desktop's theme, or else from our own drawings.
    void toolbarPicturesNeverStayEmpty()
    {
        // Every toolbar action except separators must have an icon; the action's object name is
        // the failure text.
        Run run;
        auto window = run.window();
        QVERIFY(window->StartUp());
        auto* toolbar = window->findChild<QToolBar*>(QStringLiteral("ToolBar"));
        QVERIFY(toolbar);
        for (QAction* action : toolbar->actions()) {
            if (!action->isSeparator())
                QVERIFY2(!action->icon().isNull(), qPrintable(action->objectName()));
        }
    }

    // A single click on the icon runs the menu's default command (current desktops report no double
    // clicks); a tray that reports the click and then the double click runs it once.
    void trayIconClickRunsTheDefaultCommandOnce()
    {
        // The wrapped tray icon's activations are turned into `IconActivated`. A double click
        // arriving within the double-click interval after a single click is dropped.
        QMenu menu;
        TAlarmTray tray(true, {}, &menu);
        QSignalSpy activated(&tray, &TAlarmTray::IconActivated);
        auto* icon = tray.findChild<QSystemTrayIcon*>(QStringLiteral("Tray"));
        QVERIFY(icon);
        emit icon->activated(QSystemTrayIcon::Trigger);
        QCOMPARE(activated.size(), 1);
        emit icon->activated(QSystemTrayIcon::DoubleClick);
        QCOMPARE(activated.size(), 1);
        // After the interval has passed, a double click counts again as a new activation.
        QTest::qWait(QApplication::doubleClickInterval() + 50);
        emit icon->activated(QSystemTrayIcon::DoubleClick);
        QCOMPARE(activated.size(), 2);
    }

    // Started before the desktop's panel: the icon comes when a notification area appears.
    void aTrayThatAppearsLaterGetsTheIcon()
    {
        // The last constructor argument tells whether a notification area exists. With none at
        // first, alerts go through `notify` until a check finds an area and the icon is added.
        QMenu menu;
        bool available = false;
        int notified = 0;
        // The notify callback counts calls and reports the notification as taken.
        TAlarmTray tray(false, [&notified](const QString&, const QString&) { return ++notified > 0; }, &menu, nullptr,
                        [&available] { return available; });
        QVERIFY(!tray.HasIcon());
        tray.Alert(QStringLiteral("Klaxira - Alarm für 1 Artikel"), {QStringLiteral("Wanduhr")});
        QCOMPARE(notified, 1);
        available = true;
        // Allows three check intervals for the icon to appear after the area becomes available.
        QTRY_VERIFY_WITH_TIMEOUT(tray.HasIcon(), 3 * TAlarmTray::TrayCheckMs);
        tray.Alert(QStringLiteral("Klaxira - Alarm für 1 Artikel"), {QStringLiteral("Wanduhr")});
        QVERIFY(tray.Blinking());
        // Once the icon exists, an alert blinks it instead of notifying, so the count stays at
        // one.
        QCOMPARE(notified, 1);
    }

    // --- one running copy -------------------------------------------------------------------------

    void aSecondInstanceWakesTheFirst()
    {
        // Claiming the default name in this process stands in for a running first copy, connected
        // to an existing hidden window.
        Run run;
        run.add(1, 3 * 3600);
        auto window = run.window();
        QVERIFY(window->StartUp());
        QVERIFY(!window->isVisible());

        TSingleInstance first(TSingleInstance::DefaultName());
        QVERIFY(first.Claim());
        connect(&first, &TSingleInstance::RestoreRequest, window.get(), &Tmainfrm::RestoreRequest);

        TSingleInstance second(TSingleInstance::DefaultName());
        // A failed claim sends the restore request to the holder, which shows the hidden window
        // through the connection.
        QVERIFY(!second.Claim());
        QTRY_VERIFY(window->isVisible());
    }

    void aSecondStartOfTheProgramEndsAtOnce()
    {
        // A claim held by the test process stands in for a running copy.
        TSingleInstance running(TSingleInstance::DefaultName());
        QVERIFY(running.Claim());
        QSignalSpy woken(&running, &TSingleInstance::RestoreRequest);

        // The built program in an empty folder: it ends before it looks for any of its files.
        QTemporaryDir empty;
        const QString program = empty.filePath(QStringLiteral("alarm"));
        // Copied into an empty folder, the program has none of its files. Only an early exit on
        // the held name can end it with code 0 and no ini file.
        QVERIFY(QFile::copy(TempProgramDir::DistDir() + QStringLiteral("/alarm"), program));
        QProcess second;
        second.start(program, {});
        QVERIFY(second.waitForStarted(5000));
        // The second start must wake the holder exactly once before it ends.
        QTRY_COMPARE_WITH_TIMEOUT(woken.count(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 10000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(!QFileInfo::exists(empty.filePath(QStringLiteral("alarm.ini"))));
    }

    // Starts at the same moment (the desktop's autostart and a click, or two clicks): whatever the
    // order, exactly one copy runs afterwards; the others wake it and end without touching a file.
    void simultaneousStartsLeaveExactlyOneCopy()
    {
        // Each round starts three copies of the built program together. Exactly one must survive
        // and the others must exit with code 0; the survivor is killed so the next round starts
        // over.
        Run run({QStringLiteral("rules.so"), QStringLiteral("db.sqlite"), QStringLiteral("alarm.wav")});
        const QString program = run.dir.File(QStringLiteral("alarm"));
        QVERIFY(QFile::copy(TempProgramDir::DistDir() + QStringLiteral("/alarm"), program));
        for (int round = 0; round < 20; ++round) {
            std::vector<std::unique_ptr<QProcess>> starts;
            for (int i = 0; i < 3; ++i) {
                starts.push_back(std::make_unique<QProcess>());
                starts.back()->setProgram(program);
            }
            for (auto& start : starts)
                start->start();
            for (auto& start : starts)
                QVERIFY(start->waitForStarted(5000));
            const auto running = [&starts] {
                return std::count_if(starts.begin(), starts.end(),
                                     [](const auto& p) { return p->state() != QProcess::NotRunning; });
            };
            // Waits up to 20 s for the losers to end.
            QTRY_VERIFY_WITH_TIMEOUT(running() <= 1, 20000);
            // The extra 300 ms shows that the count settles at one: the survivor keeps running and
            // no late copy appears.
            QTest::qWait(300);
            QCOMPARE(running(), 1);
            for (auto& start : starts) {
                // Only the copies that ended are checked for a normal exit with code 0.
                if (start->state() == QProcess::NotRunning) {
                    QCOMPARE(start->exitStatus(), QProcess::NormalExit);
                    QCOMPARE(start->exitCode(), 0);
                }
            }
            // Killed, as a crash would end it: the next round finds its lock and socket left over.
            for (auto& start : starts) {
                if (start->state() != QProcess::NotRunning) {
                    start->kill();
                    QVERIFY(start->waitForFinished(5000));
                }
            }
        }
    }
};

// The generated meta-object file is included after it because the Q_OBJECT class is defined in
// this source file.
VINDARO_QTEST_MAIN(AlarmWindowTest)
#include "alarm_test.moc"
