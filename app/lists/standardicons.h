#pragma once

#include <QIcon>
#include <QStyle>

// The application style's standard picture, loaded once per style. Every grid and detail panel
// shows the same few pictures; the style reads them from image files on each request, which made
// that reading the larger part of opening a tab.
QIcon CachedStandardIcon(QStyle::StandardPixmap which);
