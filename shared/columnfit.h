#pragma once

#include "columnlayout.h"

#include <QStringList>

class QFont;

// The built-in widths were chosen for a small Windows font; a Linux desktop's font (or a larger one,
// or a scale of 2) needs more room for the same titles. The built-in template is widened where a
// title needs it; widths the user set in cols.dat are read over it and stay as set.
namespace ColumnFit {

// The width a header section needs to show `title` whole in `font`, the sort arrow included, and a
// small picture before it where `withPicture`.
int TitleWidth(const QFont& font, const QString& title, bool withPicture = false);

// The built-in template, each column at least as wide as its title in `font`; the columns of
// `pictureFields` show a small picture before their title.
ColumnLayout Defaults(const QFont& font, const QStringList& pictureFields = {});

} // namespace ColumnFit
