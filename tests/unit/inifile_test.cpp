// The INI layer under kor.ini and alarm.ini on broken files: what it reads from them, and that
// writing one setting leaves every other one where it was.

#include "inifile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct BrokenFile
{
    const char* name;
    QByteArray text;
};

class IniFileBroken : public ::testing::TestWithParam<BrokenFile>
{
protected:
    QString Write(const QByteArray& text)
    {
        const QString path = m_dir.filePath(QStringLiteral("kor.ini"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    QTemporaryDir m_dir;
};

// A line that opens a section and never closes it is skipped; the keys after it stay in the
// section before it, and a later write does not move them.
TEST_P(IniFileBroken, UnclosedSectionLineIsSkippedAndAWriteMovesNothing)
{
    const QString path = Write(GetParam().text);
    IniFile ini(path);
    EXPECT_EQ(ini.Read(QStringLiteral("Main"), QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_EQ(ini.Read(QStringLiteral("Main"), QStringLiteral("B")), QStringLiteral("2"));
    EXPECT_EQ(ini.Read(QStringLiteral("Other"), QStringLiteral("C")), QStringLiteral("3"));
    for (const QString& section : ini.Sections())
        EXPECT_FALSE(section.contains(QLatin1Char('\n'))) << section.toStdString();

    ASSERT_TRUE(ini.Write(QStringLiteral("Main"), QStringLiteral("New"), QStringLiteral("x")));
    IniFile again(path);
    EXPECT_EQ(again.Read(QStringLiteral("Main"), QStringLiteral("A")), QStringLiteral("1"));
    EXPECT_EQ(again.Read(QStringLiteral("Main"), QStringLiteral("B")), QStringLiteral("2"));
    EXPECT_EQ(again.Read(QStringLiteral("Other"), QStringLiteral("C")), QStringLiteral("3"));
    EXPECT_EQ(again.Read(QStringLiteral("Main"), QStringLiteral("New")), QStringLiteral("x"));
}

INSTANTIATE_TEST_SUITE_P(
    Files, IniFileBroken,
    ::testing::Values(BrokenFile{"lf", "[Main]\nA=1\n[Broken\nB=2\n[Other]\nC=3\n"},
                      BrokenFile{"crlf", "[Main]\r\nA=1\r\n  [Broken=x\r\nB=2\r\n[Other]\r\nC=3\r\n"},
                      BrokenFile{"bracket_later", "[Main]\nA=1\n[Broken\nB=2\nx]\n[Other]\nC=3\n"},
                      BrokenFile{"bom", "\xEF\xBB\xBF[Main]\nA=1\n[\nB=2\n[Other]\nC=3\n"}),
    [](const ::testing::TestParamInfo<BrokenFile>& info) { return std::string(info.param.name); });

// Every name the file lists in UTF-8 finds its own entry, one with a byte order mark in front
// included; a name that ends in a cut UTF-8 sequence is listed with a replacement character and is
// not taken for the name without it.
TEST(IniFile, ListedNamesFindTheirEntries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("kor.ini"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Main]\n\xEF\xBB\xBFin=K\nKey=1\nTo\xF0=30\n[\xEF\xBB\xBFOther]\nC=\xEF\xBB\xBF" "3\n");
    file.close();
    IniFile ini(path);
    int entries = 0;
    for (const QString& section : ini.Sections()) {
        for (const QString& key : ini.Keys(section)) {
            if (key.contains(QChar::ReplacementCharacter))
                continue;
            EXPECT_TRUE(ini.HasKey(section, key)) << section.toStdString() << "/" << key.toStdString();
            ++entries;
        }
    }
    EXPECT_EQ(entries, 3);
    EXPECT_TRUE(ini.Keys(QStringLiteral("Main")).contains(QStringLiteral("To\uFFFD")));
    EXPECT_FALSE(ini.HasKey(QStringLiteral("Main"), QStringLiteral("in")));
    EXPECT_FALSE(ini.HasKey(QStringLiteral("Main"), QStringLiteral("To")));
    EXPECT_EQ(ini.Read(QStringLiteral("\uFEFFOther"), QStringLiteral("C")), QStringLiteral("\uFEFF3"));
}

} // namespace
