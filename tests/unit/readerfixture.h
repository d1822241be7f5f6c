#pragma once

// What the page reader tests share: stored pages from tests/fixtures, the module's currency and
// region tables, and the host services faked (clock at 12.03.2005 18:30:00, messages recorded).

#include "cp1252.h"
#include "fakeservices.h"
#include "memtables.h"
#include "programdir.h"
#include "referencelists.h"

#include <cctype>
#include <gtest/gtest.h>
#include <string>

namespace readertest {

// A stored page as bytes (Windows-1252), or a failed test when it is missing.
inline std::string Fixture(const char* name)
{
    const QByteArray bytes = TempProgramDir::Fixture(QString::fromLatin1(name));
    EXPECT_FALSE(bytes.isEmpty()) << "missing fixture " << name;
    return bytes.toStdString();
}

// A test name from a fixture's file name: "result_two_prices.html" gives "two_prices".
inline std::string CaseName(std::string name)
{
    const std::size_t underscore = name.find('_');
    name = name.substr(underscore + 1, name.rfind('.') - underscore - 1);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// Windows-1252 bytes of a text written here in UTF-8 (umlauts read better than escapes).
inline std::string Cp1252(const char* utf8)
{
    return ToWin1252(QString::fromUtf8(utf8));
}

inline QDateTime Moment(int year, int month, int day, int hour, int minute, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

class ReaderTest : public ::testing::Test
{
protected:
    ReaderTest()
    {
        AppendCurrencies(currencies);
        AppendRegions(regions);
    }

    // The messages the readers showed, as "caption|text".
    std::vector<QString> Shown() const
    {
        std::vector<QString> out;
        for (const MessageRequest& m : services.messages.Shown())
            out.push_back(m.caption + QLatin1Char('|') + m.text);
        return out;
    }

    ScopedFakeServices services;
    CurrencyMemTable currencies;
    RegionMemTable regions;
};

} // namespace readertest
