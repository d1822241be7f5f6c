#pragma once

// The ways a file of the program directory turns up damaged: a table of cases for the tests that
// start a program on it.

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <QString>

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
        {"huge line",
         [](const QByteArray& good) -> QByteArray { return good + '\n' + QByteArray(8 * 1024 * 1024, 'x') + "=y\n" + good; }},
    };
    return damages;
}
