#pragma once

// The ways a file of the program directory turns up damaged: a table of cases for the tests that
// start a program on it.

#include "columnlayout.h"
#include "programdir.h"

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QRandomGenerator>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

struct Damage
{
    const char* name;
    QByteArray (*apply)(const QByteArray& good);
};

inline const QList<Damage>& Damages()
{
    static const QList<Damage> damages{
        {"garbage",
         [](const QByteArray&) -> QByteArray {
             QRandomGenerator random(19);
             QByteArray bytes(8192, Qt::Uninitialized);
             for (char& c : bytes)
                 c = static_cast<char>(random.bounded(256));
             return bytes;
         }},
        {"truncated", [](const QByteArray& good) -> QByteArray { return good.left(good.size() / 2); }},
        {"empty", [](const QByteArray&) -> QByteArray { return QByteArray(); }},
        {"zeros", [](const QByteArray&) -> QByteArray { return QByteArray(8192, '\0'); }},
        // Appended after the good content only: a reader that gave up on the line and took what
        // follows it would otherwise still find every value.
        {"huge line",
         [](const QByteArray& good) -> QByteArray { return good + '\n' + QByteArray(8 * 1024 * 1024, 'x') + "=y\n"; }},
    };
    return damages;
}

// A good cols.dat: the built-in columns with one width changed, as the program writes it.
inline QByteArray GoodColumns()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cols.dat"));
    ColumnLayout layout = ColumnLayout::Defaults();
    layout.Columns()[1].width = 333;
    if (!layout.Save(path))
        return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The rows of a data-driven test on a damaged db.sqlite: "content", the file, and "reason", the
// start of the message that ends the program's start (%1 the database's path), or empty where the
// file still holds the whole database and the start goes on.
inline void AddDamagedDatabaseRows()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("reason");
    QFile db(TempProgramDir::DistDir() + QStringLiteral("/db.sqlite"));
    QVERIFY(db.open(QIODevice::ReadOnly));
    const QByteArray good = db.readAll();
    const QString notADatabase = QStringLiteral("Die Datei \"%1\" ist keine Vindaro-Datenbank oder sie ist beschädigt. (");
    const QHash<QString, QString> reasons{
        {QStringLiteral("garbage"), notADatabase},
        {QStringLiteral("truncated"), notADatabase},
        {QStringLiteral("zeros"), notADatabase},
        // SQLite takes an empty file for a new, empty database.
        {QStringLiteral("empty"), QStringLiteral("Der Datenbank \"%1\" fehlt die Tabelle Articles.\n")},
        // Bytes after the last page are not read: the database is whole.
        {QStringLiteral("huge line"), QString()},
    };
    for (const Damage& damage : Damages())
        QTest::addRow("%s", damage.name) << damage.apply(good) << reasons.value(QString::fromLatin1(damage.name));
}
