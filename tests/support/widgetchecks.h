#pragma once

// Checks that work on any widget tree, for what a user sees wrong at once on a desktop whose font,
// scale or theme differs from ours: texts cut by their rectangles, controls lying over each other,
// controls a screen reader cannot name, text that does not stand out from its background, pictures
// drawn at fewer pixels than the screen has. Each returns one line per problem, naming the widget.

#include <QPalette>
#include <QSet>
#include <QStringList>
#include <functional>

class QColor;
class QWidget;

namespace WidgetChecks {

// The contrast ratio of two colours as WCAG 2 defines it, from 1 to 21.
double ContrastRatio(const QColor& a, const QColor& b);
// Text WCAG calls readable: 4.5:1 against its background.
inline constexpr double ReadableContrast = 4.5;

// Labels, buttons, check boxes, radio buttons, group titles and header sections whose text does not
// fit the rectangle the style draws it in.
QStringList ClippedTexts(const QWidget& root);
// Visible sibling widgets whose rectangles overlap, and widgets reaching out of their parent (where
// the parent does not scroll them).
QStringList Overlaps(const QWidget& root);
// Widgets that the Tab key reaches but whose accessible name (their own, their text, or their
// buddy label's) is empty, and menu items without a text.
QStringList UnnamedControls(const QWidget& root);
// Steps of the Tab key that go against the reading order: back up the window without moving on to a
// column further right, or leftwards within a row. Only controls the key reaches are looked at.
QStringList TabOrder(const QWidget& root);
// Buttons the Tab key skips whose command has no other way in from the keyboard: no shortcut, no
// mnemonic, and not in the menu bar's menus. `menuTwins` names commands (by object name) that a menu
// command of another name does as well.
QStringList UnreachableCommands(const QWidget& root, const QSet<QString>& menuTwins = {});
// Texts of labels, fields and list cells below `minimum` against their background, in the colours
// the widget's palette and the list's model give them.
QStringList PoorContrast(const QWidget& root, double minimum = ReadableContrast);
// Label pictures with fewer device pixels than the screen shows at their size.
QStringList BlurredPictures(const QWidget& root);

// Every check above but the commands' reach (the contrast only where `contrast`), on every page of every tab widget of the
// tree (each page in turn is made current and put back afterwards). `extra` runs on each page too (a
// window's own checks).
QStringList AllProblems(QWidget& root, bool contrast = true,
                        const std::function<QStringList(const QWidget&)>& extra = {});

// A widget for the messages: its class, object name and text.
QString Describe(const QWidget& widget);

// The palette a dark desktop theme gives (Fusion's colours for a dark scheme).
QPalette DarkPalette();

} // namespace WidgetChecks
