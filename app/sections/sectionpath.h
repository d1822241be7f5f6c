#pragma once

#include <QString>

class SectionTable;

// The path of a section as the user reads it: the names of its folders and its own name joined by
// " > " ("Sammeln > Lampen > Messing"); the fixed texts for -2 and -3; empty for "" and "0". A
// section that no longer exists yields its number, after a warning when `warn` is true. A store
// failure counts as "no such section".
QString SectionPath(SectionTable& sections, const QString& number, bool warn);
