// Every window and dialog of both programs, opened in a light and a dark palette, in the desktop's
// font and in one two points larger (and, run a second time by ctest, at a scale of 2): no text is
// cut, no controls lie on each other, every control the Tab key reaches has a name, the colours we
// choose ourselves stay readable, the Tab key follows the reading order and every command can be
// reached from the keyboard. A new window or dialog is added to the list in windows().

#include "alarmwindow.h"
#include "articlegrid.h"
#include "articlestore.h"
#include "articletab.h"
#include "columnfit.h"
#include "columnsdialog.h"
#include "datetimetext.h"
#include "exportdialog.h"
#include "favoritesdialog.h"
#include "findcommands.h"
#include "finddialog.h"
#include "importfrm.h"
#include "infodialog.h"
#include "korkeys.h"
#include "optionsdialog.h"
#include "optionsform.h"
#include "qtestmain.h"
#include "resultrows.h"
#include "resulttable.h"
#include "savefrm.h"
#include "secaddeditfrm.h"
#include "secpanel.h"
#include "searchtabs.h"
#include "settings.h"
#include "storedcommands.h"
#include "storeformats.h"
#include "themecolors.h"
#include "updatefrm.h"
#include "widgetchecks.h"
#include "windowfixture.h"

#include <QApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <algorithm>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <sqlite3.h>

namespace {

const QDateTime Now(QDate(2005, 3, 12), QTime(18, 30, 0));

// The program windows a walk opens its dialogs from.
struct Programs
{
    WindowFixture* main = nullptr;
    Klaxira::Tmainfrm* alarm = nullptr;
    SettingsFile* alarmSettings = nullptr;
};

// A window to check: made (and owned) by `open`, or one of the program windows brought into a state.
struct WindowCase
{
    const char* name;
    const char* file; // the picture's name in docs/screenshots
    std::function<QWidget*(Programs&, std::unique_ptr<QWidget>& owned)> open;
};

template <typename Dialog> QWidget* own(std::unique_ptr<QWidget>& owned, Dialog* dialog)
{
    owned.reset(dialog);
    return dialog;
}

TFindfrm* findDialog(Programs& p, TFindfrm::Mode mode)
{
    Tmainfrm& w = *p.main->window;
    TFindfrm::Services services;
    services.settings = &w.Settings();
    services.reference = &w.Reference();
    services.categories = &w.Store().Categories();
    services.favorites = &w.FindCommands().Favorites();
    auto* dialog = new TFindfrm(std::move(services));
    dialog->SetMode(mode);
    return dialog;
}

// The list of windows and dialogs of both programs.
const QList<WindowCase>& windows()
{
    static const QList<WindowCase> list = {
        {"Hauptfenster mit Suchliste", "hauptfenster",
         [](Programs& p, std::unique_ptr<QWidget>&) -> QWidget* {
             Tmainfrm& w = *p.main->window;
             auto source = std::make_unique<ResultRowSource>();
             // A row of each end state: ended, ending soon (the near-end colour), running.
             const QDateTime ends[] = {Now.addSecs(-60), Now.addSecs(600), Now.addDays(3)};
             int n = 1;
             for (const QDateTime& end : ends) {
                 ResultTable::Row row;
                 row.id = QString::number(1000000000 + n);
                 row.title = QStringLiteral("Stehlampe aus Messing, Nummer %1").arg(n++);
                 row.currencyid = 4;
                 row.curprice = 125000;
                 row.endtime = DateTimeText(end);
                 source->Table().Append(row);
             }
             w.SearchTabs().AddTab(w.SearchTabs().MakeTab(std::move(source)), TFindInfo(), QStringLiteral("Lampe"));
             w.ShowArticlesView();
             return &w;
         }},
        {"Hauptfenster mit Rubrik", "rubrik-liste",
         [](Programs& p, std::unique_ptr<QWidget>&) -> QWidget* {
             Tmainfrm& w = *p.main->window;
             const std::optional<int> section =
                 w.Store().Sections().AddSection(QStringLiteral("Sammlerstücke"), 0, QString(), 2);
             if (!section || !w.SectionPanel().LoadTree(std::nullopt))
                 return nullptr;
             ArticleValues v;
             v.id = QStringLiteral("2000000001");
             v.title = QStringLiteral("Vase mit Goldrand");
             v.currency = QStringLiteral("4");
             v.curprice = QStringLiteral("12,50");
             v.endtime = QStringLiteral("20.03.2005 18:00:00");
             if (!w.Store().Articles().StoreArticle(v, *section, true))
                 return nullptr;
             w.StoredCommands().SecOpenCmdExecute(*section);
             w.ShowArticlesView();
             return &w;
         }},
        {"Statistik", "statistik",
         [](Programs& p, std::unique_ptr<QWidget>&) -> QWidget* {
             p.main->window->ShowStatisticsView();
             return p.main->window.get();
         }},
        {"Suche (eBay)", "suche-ebay",
         [](Programs& p, std::unique_ptr<QWidget>& owned) { return own(owned, findDialog(p, TFindfrm::Mode::Site)); }},
        {"Suche (Datenbank)", "suche-datenbank",
         [](Programs& p, std::unique_ptr<QWidget>& owned) {
             return own(owned, findDialog(p, TFindfrm::Mode::Database));
         }},
        {"Speichern", "speichern",
         [](Programs& p, std::unique_ptr<QWidget>& owned) {
             return own(owned, new TSavefrm(&p.main->window->Settings()));
         }},
        {"Rubrik", "sektion",
         [](Programs&, std::unique_ptr<QWidget>& owned) {
             // With the captions the add command puts in.
             auto* dialog = new TsecAddEditfrm();
             dialog->SetVerb(QStringLiteral("hinzufügen"));
             dialog->NewFolder->setText(QStringLiteral("Neuen Unter&ordner von \"Sammlerstücke\" erstellen"));
             dialog->SubSection->setText(QStringLiteral("&Untersektion von Ordner \"Sammlerstücke\" erstellen"));
             return own(owned, dialog);
         }},
        {"Einstellungen", "einstellungen", [](Programs&, std::unique_ptr<QWidget>& owned) { return own(owned, new TOptionsfrm()); }},
        {"Einstellungen (Archiv)", "einstellungen-archiv",
         [](Programs&, std::unique_ptr<QWidget>& owned) {
             // The archive's page, with the size of a full archive.
             auto* dialog = new TOptionsfrm();
             OptionsValues values;
             values.archiveSize = 2LL * 1024 * 1024 * 1024 + 1;
             dialog->SetValues(values);
             dialog->findChild<QTabWidget*>()->setCurrentIndex(3);
             return own(owned, dialog);
         }},
        {"Info", "info",
         [](Programs& p, std::unique_ptr<QWidget>& owned) {
             return own(owned, new TInfofrm(p.main->window->ProgramDir(), QStringLiteral("1.0")));
         }},
        {"Spalten", "spalten",
         [](Programs& p, std::unique_ptr<QWidget>& owned) {
             return own(owned, new TColsDlg(p.main->window->ColumnTemplate()));
         }},
        {"Export", "export",
         [](Programs& p, std::unique_ptr<QWidget>& owned) {
             TExportfrm::Services services;
             services.articles = &p.main->window->Store().Articles();
             return own(owned, new TExportfrm(std::move(services)));
         }},
        {"Import", "import", [](Programs&, std::unique_ptr<QWidget>& owned) { return own(owned, new TImportfrm()); }},
        {"Aktualisierung", "aktualisierung",
         [](Programs& p, std::unique_ptr<QWidget>& owned) {
             Tmainfrm& w = *p.main->window;
             return own(owned, new TUpdateFrm(w.Module(), w.Store().Categories(), w.Settings()));
         }},
        {"Favoriten", "favoriten",
         [](Programs& p, std::unique_ptr<QWidget>& owned) {
             return own(owned, new TManageFavsfrm(p.main->window->FindCommands().Favorites()));
         }},
        {"Klaxira", "klaxira", [](Programs& p, std::unique_ptr<QWidget>&) -> QWidget* { return p.alarm; }},
        {"Klaxira-Menü", "klaxira-menue",
         [](Programs&, std::unique_ptr<QWidget>&) -> QWidget* {
             // The tray's menu, as it opens from the tray icon (a tray is not needed to show it).
             for (QWidget* top : QApplication::topLevelWidgets()) {
                 if (auto* menu = qobject_cast<QMenu*>(top); menu && menu->objectName() == u"TrayPop") {
                     menu->popup(QPoint(40, 40));
                     return menu;
                 }
             }
             return nullptr;
         }},
        {"Klaxira-Einstellungen", "klaxira-einstellungen",
         [](Programs& p, std::unique_ptr<QWidget>& owned) {
             return own(owned, new Toptionsfrm(0, 30, p.alarm->Settings()));
         }},
    };
    return list;
}

bool runSql(const QString& dbPath, const QString& sql)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(dbPath).constData(), &db) != SQLITE_OK)
        return false;
    const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

} // namespace

class LayoutWalkTest : public QObject
{
    Q_OBJECT

private:
    QFont m_font;

    void usePalette(bool dark)
    {
        QApplication::setPalette(dark ? WidgetChecks::DarkPalette() : QApplication::style()->standardPalette());
    }

private slots:
    void initTestCase()
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        m_font = QApplication::font();
    }

    void cleanup()
    {
        QApplication::setFont(m_font);
        usePalette(false);
    }

    void everyWindowFits_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("larger");
        QTest::newRow("hell") << false << 0;
        QTest::newRow("dunkel") << true << 0;
        QTest::newRow("hell, Schrift +2") << false << 2;
        QTest::newRow("dunkel, Schrift +2") << true << 2;
    }

    void everyWindowFits()
    {
        QFETCH(bool, dark);
        QFETCH(int, larger);
        usePalette(dark);
        QFont font = m_font;
        font.setPointSizeF(m_font.pointSizeF() + larger);
        QApplication::setFont(font);

        WindowFixture main(Now);
        QVERIFY(main.ok);
        main.window->ShowRestored();

        // Klaxira on the same clock, with a watched article ending soon and one ended.
        TempProgramDir alarmDir({QStringLiteral("rules.so"), QStringLiteral("rules.ini"), QStringLiteral("db.sqlite"),
                                 QStringLiteral("alarm.wav")});
        const QString db = alarmDir.File(QStringLiteral("db.sqlite"));
        for (const auto& [id, secs] : {std::pair{3000000001LL, 900}, std::pair{3000000002LL, -120}}) {
            QVERIFY(runSql(db, QStringLiteral("INSERT INTO Articles (id, title, watched, endtime) VALUES "
                                              "(%1, 'Taschenuhr mit Kette', 1, '%2')")
                                   .arg(id)
                                   .arg(StorageTime::FromDateTime(Now.addSecs(secs)))));
        }
        Klaxira::Tmainfrm::Services alarmServices;
        alarmServices.programDir = alarmDir.Path();
        alarmServices.useTray = false;
        alarmServices.playSound = [](const QString&) {};
        alarmServices.notify = [](const QString&, const QString&) { return true; };
        alarmServices.openUrl = [](const QUrl&) {};
        Klaxira::Tmainfrm alarm(std::move(alarmServices));
        QVERIFY(alarm.StartUp());
        alarm.ShowWindow();

        Programs programs{&main, &alarm, &alarm.Settings()};
        const QString shots = qEnvironmentVariable("VINDARO_SCREENSHOTS_DIR");
        QStringList problems;
        for (const WindowCase& window : windows()) {
            std::unique_ptr<QWidget> owned;
            QWidget* shown = window.open(programs, owned);
            if (!shown) {
                problems << QString::fromUtf8(window.name) + QStringLiteral(": did not open");
                continue;
            }
            // Dialogs open without their modal loop: nothing here may wait on a user.
            shown->show();
            QApplication::processEvents();
            QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            // The view bar's buttons do what the "Ansicht" menu's commands do.
            static const QSet<QString> menuTwins = {QStringLiteral("AuctionsCmd"), QStringLiteral("BrowserCmd"),
                                                    QStringLiteral("StatisticsCmd")};
            const auto reach = [](const QWidget& page) { return WidgetChecks::UnreachableCommands(page, menuTwins); };
            for (const QString& problem : WidgetChecks::AllProblems(*shown, true, reach))
                problems << QString::fromUtf8(window.name) + QStringLiteral(": ") + problem;
            // scripts/screenshots takes its pictures here, in the desktop's own font.
            if (!shots.isEmpty() && larger == 0) {
                const QString file = QStringLiteral("%1/%2-%3%4.png")
                                         .arg(shots, QString::fromLatin1(window.file),
                                              dark ? QStringLiteral("dunkel") : QStringLiteral("hell"),
                                              shown->devicePixelRatioF() > 1 ? QStringLiteral("-2x") : QString());
                QVERIFY(shown->grab().save(file));
            }
            if (owned)
                owned->hide();
            else if (shown->inherits("QMenu"))
                shown->hide();
        }
        for (const QString& problem : problems)
            qInfo().noquote() << problem;
        QVERIFY2(problems.isEmpty(), qPrintable(QStringLiteral("%1 problems, listed above").arg(problems.size())));
    }

    // The walk's checks of the keyboard find what they look for: a Tab step up the window or leftwards
    // in a row, and a button that neither the Tab key, a shortcut, a mnemonic nor a menu reaches.
    void keyboardChecksFindTheirFaults()
    {
        QWidget window;
        auto* grid = new QGridLayout(&window);
        auto* top = new QLineEdit(&window);
        auto* bottom = new QLineEdit(&window);
        auto* left = new QLineEdit(&window);
        auto* right = new QLineEdit(&window);
        grid->addWidget(top, 0, 0, 1, 2);
        grid->addWidget(left, 1, 0);
        grid->addWidget(right, 1, 1);
        grid->addWidget(bottom, 2, 0, 1, 2);
        for (QLineEdit* field : {top, left, right, bottom})
            field->setAccessibleName(QStringLiteral("Feld"));
        auto* bar = new QToolBar(&window);
        auto* loose = new QAction(QStringLiteral("Nirgends"), &window);
        loose->setObjectName(QStringLiteral("LooseCmd"));
        auto* keyed = new QAction(QStringLiteral("Mit Taste"), &window);
        keyed->setShortcut(QKeySequence(Qt::Key_F9));
        bar->addActions({loose, keyed});
        grid->addWidget(bar, 3, 0, 1, 2);
        window.show();
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);

        QWidget::setTabOrder(top, left);
        QWidget::setTabOrder(left, right);
        QWidget::setTabOrder(right, bottom);
        QCOMPARE(WidgetChecks::TabOrder(window), QStringList());
        QWidget::setTabOrder(bottom, right); // right now comes after bottom: up the window
        QWidget::setTabOrder(right, left);   // and left after right: leftwards in the row
        const QStringList order = WidgetChecks::TabOrder(window);
        QCOMPARE(order.size(), 2);
        QVERIFY(order.join(QLatin1Char('\n')).contains(QStringLiteral("tab order")));

        const QStringList reach = WidgetChecks::UnreachableCommands(window);
        QCOMPARE(reach.size(), 1);
        QVERIFY(reach.first().contains(QStringLiteral("Nirgends")));
        QCOMPARE(WidgetChecks::UnreachableCommands(window, {QStringLiteral("LooseCmd")}), QStringList());
    }

    // The colours we choose ourselves, on the backgrounds they are drawn on, in a light and a dark
    // palette.
    void defaultColoursAreReadable_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("hell") << false;
        QTest::newRow("dunkel") << true;
    }

    void defaultColoursAreReadable()
    {
        QFETCH(bool, dark);
        const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
        const QPalette palette = dark ? WidgetChecks::DarkPalette() : fusion->standardPalette();
        const ThemeColors::Stripes stripes = ThemeColors::ListStripes(palette);
        struct Pair
        {
            const char* what;
            QColor text;
            QColor background;
        };
        QList<Pair> pairs = {
            {"Endzeit (beendet) auf grauer Zeile", ThemeColors::Ended(palette), stripes.odd},
            {"Endzeit (beendet) auf heller Zeile", ThemeColors::Ended(palette), stripes.even},
            {"Titel im Detailbereich", ThemeColors::Title(palette), palette.color(QPalette::Button)},
            {"Listentext auf grauer Zeile", palette.color(QPalette::Text), stripes.odd},
            {"Listentext auf heller Zeile", palette.color(QPalette::Text), stripes.even},
            {"Diagrammtitel", ThemeColors::ChartTitle(palette, dark ? QColor(0x2e, 0x30, 0x3a) : QColor(Qt::white)),
             dark ? QColor(0x2e, 0x30, 0x3a) : QColor(Qt::white)},
        };
        pairs << Pair{"Endzeit (bald) auf grauer Zeile", ThemeColors::NearEnd(palette), stripes.odd}
              << Pair{"Endzeit (bald) auf heller Zeile", ThemeColors::NearEnd(palette), stripes.even}
              << Pair{"Endzeit (bald) im Fenster", ThemeColors::NearEnd(palette), palette.color(QPalette::Window)};
        // The colours keep their hue: the near-end colour is a red, the ended one a blue.
        const QColor nearEnd = ThemeColors::NearEnd(palette);
        QVERIFY(nearEnd.red() > 2 * std::max(nearEnd.green(), nearEnd.blue()));
        const QColor ended = ThemeColors::Ended(palette);
        QVERIFY(ended.blue() > std::max(ended.red(), ended.green()));
        if (!dark) {
            // The light design's colours stay where they are readable.
            QCOMPARE(ended, QColor(0, 0, 255));
            QCOMPARE(stripes.odd, QColor(239, 239, 239));
        }
        for (const Pair& pair : pairs) {
            const double ratio = WidgetChecks::ContrastRatio(pair.text, pair.background);
            QVERIFY2(ratio >= WidgetChecks::ReadableContrast,
                     qPrintable(QStringLiteral("%1: %2:1").arg(QString::fromUtf8(pair.what)).arg(ratio, 0, 'f', 2)));
        }
    }

    // The built-in widths grow to their titles in a larger font; a width the user set in cols.dat
    // stays as set, however narrow, and a column the file does not name keeps the grown width.
    void columnWidthsFitTitlesUnlessTheUserSetThem()
    {
        QFont large = TArticleGrid::ListFont();
        large.setPointSizeF(large.pointSizeF() + 4);
        const ColumnLayout grown = ColumnFit::Defaults(large, {QStringLiteral("image")});
        const ColumnLayout builtIn = ColumnLayout::Defaults();
        for (int i = 0; i < builtIn.Columns().size(); ++i) {
            const ColumnSpec& column = grown.Columns()[i];
            QVERIFY(column.width >= builtIn.Columns()[i].width);
            QVERIFY2(column.width >= ColumnFit::TitleWidth(large, column.title, column.field == u"image"),
                     qPrintable(column.title));
        }

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("cols.dat"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("VindaroColumns 1\nimage\t10\t1\tBild\nid\t40\t1\tNummer\n");
        file.close();
        ColumnLayout loaded = grown;
        QVERIFY(loaded.Load(path));
        QCOMPARE(loaded.Columns()[loaded.IndexOf(QStringLiteral("image"))].width, 10);
        QCOMPARE(loaded.Columns()[loaded.IndexOf(QStringLiteral("id"))].width, 40);
        const int title = loaded.IndexOf(QStringLiteral("highestbidder"));
        QCOMPARE(loaded.Columns()[title].width, grown.Columns()[grown.IndexOf(QStringLiteral("highestbidder"))].width);
    }

    // Colours the user set stay as set, in a dark palette too.
    void userColoursStayAsSet()
    {
        usePalette(true);
        WindowFixture main(Now);
        QVERIFY(main.ok);
        main.window->Settings().Set(KorKeys::BitTimeColor, QStringLiteral("$0000FFFF"));
        main.window->Settings().Set(KorKeys::NoTimeColor, QStringLiteral("$00000080"));
        SettingsFile& kor = main.window->Settings();
        QCOMPARE(ThemeColors::FromSettings(kor, KorKeys::BitTimeColor, ThemeColors::NearEnd(QApplication::palette())),
                 QColor(0xFF, 0xFF, 0x00));
        QCOMPARE(ThemeColors::FromSettings(kor, KorKeys::NoTimeColor, ThemeColors::Ended(QApplication::palette())),
                 QColor(0x80, 0x00, 0x00));
    }
};

VINDARO_QTEST_MAIN(LayoutWalkTest)
#include "layoutwalk_test.moc"
