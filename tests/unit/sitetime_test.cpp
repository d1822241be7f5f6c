// The official time page: where its time line is, and how the line reads as a moment.

#include "hyperparse.h"
#include "readerfixture.h"
#include "sitetime.h"

namespace {

using namespace readertest;

std::optional<std::string> TimeLineOf(const char* fixture)
{
    THyperParse parser;
    parser.Parse(Fixture(fixture));
    return FindTimeLine(parser);
}

TEST(SiteTime, TimeLineIsTheTextBeforeTheZoneCaption)
{
    EXPECT_EQ(TimeLineOf("time_page.html"), std::optional<std::string>("Samstag, 12.M\xE4r.2005 18:30:00 MEZ"));
    EXPECT_EQ(TimeLineOf("time_no_caption.html"), std::nullopt);
}

struct LineCase
{
    const char* line;
    std::optional<QDateTime> moment;
};

class TimeLineTest : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(TimeLineTest, MonthWordGivesTheMonth)
{
    EXPECT_EQ(TimeFromLine(GetParam().line), GetParam().moment);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TimeLineTest,
    ::testing::Values(LineCase{"Samstag, 12.M\xE4r.2005 18:30:00 MEZ", Moment(2005, 3, 12, 18, 30)},
                      LineCase{"Sonntag, 01.Mai.2005 08:05:09 MESZ", Moment(2005, 5, 1, 8, 5, 9)},
                      LineCase{"Mittwoch, 30.NOV.2005 23:59:59 MEZ", Moment(2005, 11, 30, 23, 59, 59)},
                      // Without a point after the month word one is put in.
                      LineCase{"Montag, 12.Dez 2005 18:30:00 MEZ", Moment(2005, 12, 12, 18, 30)},
                      // A month word that is none of the twelve three-letter names is January.
                      LineCase{"Samstag, 12.M\xE4rz.2005 18:30:00 MEZ", Moment(2005, 1, 12, 18, 30)},
                      LineCase{"Samstag, 31.Feb.2005 18:30:00 MEZ", std::nullopt},
                      LineCase{"Samstag, 12.M\xE4r.2005 MEZ", std::nullopt}, LineCase{"Berlin", std::nullopt}));

} // namespace
