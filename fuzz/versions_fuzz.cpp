// libFuzzer target: the version comparison of the module update. The input holds three texts, one
// per line. On any texts the comparison must be an order: reflexive, antisymmetric, transitive, and
// a text is either a version with every other version or with none. Texts made of digits and
// separators only are also compared with a model that reads each part as a decimal of any length.

#include "moduleupdater.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

namespace {

void check(bool condition, const char* what, const QString& a, const QString& b)
{
    if (condition)
        return;
    std::fprintf(stderr, "versions: %s [%s] [%s]\n", what, a.toUtf8().constData(), b.toUtf8().constData());
    __builtin_trap();
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// The parts of a well-formed version ("1", "1.10", "2,0,1") without their leading zeros; nothing
// for other texts, which the model leaves to the order checks.
std::optional<QStringList> plainParts(const QString& text)
{
    QStringList parts{QString()};
    for (const QChar c : text) {
        if (c == QLatin1Char('.') || c == QLatin1Char(','))
            parts.append(QString());
        else if (isDigit(c))
            parts.last() += c;
        else
            return std::nullopt;
    }
    for (QString& part : parts) {
        if (part.isEmpty())
            return std::nullopt;
        while (part.size() > 1 && part.startsWith(QLatin1Char('0')))
            part.remove(0, 1);
    }
    return parts;
}

// A part beyond what a 64-bit number holds is no version number.
bool fits(const QString& part)
{
    static const QString Max = QStringLiteral("9223372036854775807");
    return part.size() < Max.size() || (part.size() == Max.size() && part <= Max);
}

int compareParts(const QString& a, const QString& b)
{
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a == b ? 0 : (a < b ? -1 : 1);
}

// The model, for two well-formed versions: missing parts count as 0, parts compare as whole
// numbers from the left; a part beyond 64 bits makes the text no version.
std::optional<int> modelCompare(QStringList left, QStringList right)
{
    if (!std::all_of(left.begin(), left.end(), fits) || !std::all_of(right.begin(), right.end(), fits))
        return std::nullopt;
    while (left.size() < right.size())
        left.append(QStringLiteral("0"));
    while (right.size() < left.size())
        right.append(QStringLiteral("0"));
    for (qsizetype i = 0; i < left.size(); ++i) {
        if (const int order = compareParts(left.at(i), right.at(i)); order != 0)
            return order;
    }
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const QStringList lines =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)).split(QLatin1Char('\n'));
    std::array<QString, 3> v;
    for (size_t i = 0; i < v.size() && i < size_t(lines.size()); ++i)
        v[i] = lines[qsizetype(i)];

    std::array<std::array<std::optional<int>, 3>, 3> cmp;
    for (size_t i = 0; i < 3; ++i) {
        for (size_t j = 0; j < 3; ++j) {
            cmp[i][j] = CompareVersions(v[i], v[j]);
            if (cmp[i][j])
                check(*cmp[i][j] >= -1 && *cmp[i][j] <= 1, "result out of -1..1", v[i], v[j]);
            const std::optional<QStringList> left = plainParts(v[i]);
            const std::optional<QStringList> right = plainParts(v[j]);
            if (left && right)
                check(cmp[i][j] == modelCompare(*left, *right), "differs from the model", v[i], v[j]);
        }
    }
    for (size_t i = 0; i < 3; ++i) {
        check(!cmp[i][i] || *cmp[i][i] == 0, "not reflexive", v[i], v[i]);
        for (size_t j = 0; j < 3; ++j) {
            // A version compares with every version; a text that is none compares with nothing.
            check(cmp[i][j].has_value() == (cmp[i][i].has_value() && cmp[j][j].has_value()), "partial", v[i], v[j]);
            if (cmp[i][j])
                check(*cmp[i][j] == -*cmp[j][i], "not antisymmetric", v[i], v[j]);
            for (size_t k = 0; k < 3; ++k) {
                if (cmp[i][j] && cmp[j][k] && *cmp[i][j] <= 0 && *cmp[j][k] <= 0) {
                    check(*cmp[i][k] <= 0, "not transitive", v[i], v[k]);
                    if (*cmp[i][j] == 0 && *cmp[j][k] == 0)
                        check(*cmp[i][k] == 0, "equality not transitive", v[i], v[k]);
                }
            }
        }
    }
    return 0;
}
