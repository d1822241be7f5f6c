#pragma once

// A started main window in a temporary program directory (module, database, rules.ini), with a
// kor.ini of a returning user, fake services and light browser pages.

#include "articlestore.h"
#include "daynumber.h"
#include "fakepage.h"
#include "fakeservices.h"
#include "findinfo.h"
#include "mainwindow.h"
#include "programdir.h"
#include "resultrows.h"
#include "resulttable.h"
#include "searchtabs.h"
#include "secpanel.h"
#include "secretstore.h"

#include <QFile>
#include <QTest>
#include <memory>
#include <optional>

class WindowFixture final
{
public:
    // `rulesIni`: a rules.ini to use (the simulator's); empty for one that reaches no site.
    explicit WindowFixture(const QDateTime& now, const QString& rulesIni = QString())
    {
        services.clock.Set(now);
        dir = std::make_unique<TempProgramDir>();
        ok = dir->CopyFromDist(QStringLiteral("rules.so")) && dir->CopyFromDist(QStringLiteral("db.sqlite"));
        // The directory comes with a rules.ini on a closed loopback port; the simulator's replaces it.
        if (!rulesIni.isEmpty()) {
            QFile::remove(dir->File(QStringLiteral("rules.ini")));
            ok = ok && QFile::copy(rulesIni, dir->File(QStringLiteral("rules.ini")));
        }
        const QString yesterday = DayNumberText(now.addDays(-1), QLatin1Char(','));
        dir->Write(QStringLiteral("kor.ini"),
                   (QStringLiteral("[Main]\nLastUpdateCheck=") + yesterday +
                    QStringLiteral("\n[Dimensions]\nLeft=10\nTop=20\nWidth=1000\nHeight=700\nMyWindowState=False\n"))
                       .toUtf8());
        window = std::make_unique<Tmainfrm>(Tmainfrm::Services{dir->Path(), &secrets, &FakePage::Create});
        ok = ok && window->StartUp();
    }

    ~WindowFixture()
    {
        window.reset();
        dir.reset();
    }

    // A section of the user's tree at the top level, shown in the section panel; none when it could
    // not be made.
    std::optional<int> AddShownSection(const QString& name)
    {
        const std::optional<int> id = window->Store().Sections().AddSection(name, 0, QString(), 2);
        if (!id || !window->SectionPanel().LoadTree(std::nullopt))
            return std::nullopt;
        return id;
    }

    // A site search tab "Treffer" (made current) with a hit for each of these article numbers,
    // without the site.
    TArticleTab* AddHitsTab(const QList<int>& numbers, const QString& endtime = QString())
    {
        auto source = std::make_unique<ResultRowSource>();
        for (const int n : numbers) {
            ResultTable::Row row;
            row.id = QString::number(n);
            row.title = QStringLiteral("Treffer");
            row.endtime = endtime;
            source->Table().Append(row);
        }
        TFindInfo info;
        info.SearchText = QStringLiteral("treffer");
        TSearchTabs& tabs = window->SearchTabs();
        return tabs.Tab(tabs.AddTab(tabs.MakeTab(std::move(source)), info, QStringLiteral("Treffer")));
    }

    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    ScopedFakeServices services;
    MemorySecretStore secrets;
    std::unique_ptr<TempProgramDir> dir;
    std::unique_ptr<Tmainfrm> window;
    bool ok = false;
};
