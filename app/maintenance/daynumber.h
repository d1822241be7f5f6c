#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Day numbers as the settings file keeps LastUpdateCheck: days since 30 December 1899, the time of
// day as the fraction, written with the process's decimal separator.
double DayNumber(const QDateTime& moment);
QDateTime FromDayNumber(double days);
QString DayNumberText(const QDateTime& moment, QChar decimalSeparator);
std::optional<double> ParseDayNumber(const QString& text);

// The update question is due when the last check is "0" (never), or when checks are on
// (days != 0) and the last check lies more than `days` days back. A last check that cannot be read
// counts as never.
bool IsUpdateQuestionDue(const QString& lastCheck, int days, const QDateTime& now);
