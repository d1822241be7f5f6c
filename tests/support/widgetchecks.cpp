/*
 * Looks over a widget tree for what a user would see wrong and returns one message per problem.
 * Each check starts from shownWidgets, which walks the tree and keeps only widgets that would be
 * visible and are not windows of their own. Each check then tests the widgets of the kinds it
 * cares about, and Describe names each widget in the messages. AllProblems runs the checks once on
 * the tree as it stands, then again with each other enabled page of every visible tab widget made
 * current. It puts the pages back afterwards and drops repeated lines, because widgets outside the
 * tab widgets are reported again for every page.
 */
#include "widgetchecks.h"

#include "themecolors.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStyleOptionHeader>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QWidget>
#include <algorithm>

namespace WidgetChecks {

namespace {

// The widgets a user sees: shown inside `root`, `root` included.
QList<const QWidget*> shownWidgets(const QWidget& root)
{
    // Root is always included, even when it is a window itself, so a dialog or a menu passed in is
    // checked too.
    QList<const QWidget*> out{&root};
    for (const QWidget* child : root.findChildren<QWidget*>()) {
        // isVisibleTo asks whether the child would show if root were shown, so the checks work
        // before the window is on screen. Child windows such as dialogs and popped-up menus are
        // left for checks of their own.
        if (child->isVisibleTo(&root) && !child->isWindow())
            out << child;
    }
    return out;
}

QString plainText(const QLabel& label)
{
    // Plain text is measured as written. Rich text, whether declared or detected, is laid out in a
    // QTextDocument so that only what is drawn counts: "<b>Total</b>" measures as "Total".
    if (label.textFormat() == Qt::PlainText)
        return label.text();
    if (label.textFormat() == Qt::RichText || Qt::mightBeRichText(label.text())) {
        QTextDocument document;
        document.setHtml(label.text());
        return document.toPlainText();
    }
    return label.text();
}

QStringList clippedLabel(const QLabel& label)
{
    const QString text = plainText(label);
    // A label showing a picture draws no text, and an empty label has nothing to cut.
    if (text.isEmpty() || !label.pixmap().isNull())
        return {};
    // The room for the text is the contents rectangle shrunk by the label's margin on each side.
    const QRect room = label.contentsRect().adjusted(label.margin(), label.margin(), -label.margin(), -label.margin());
    const QFontMetrics metrics = label.fontMetrics();
    if (label.wordWrap()) {
        // A wrapping label needs the height its text takes at its width.
        if (label.heightForWidth(label.width()) > label.height())
            return {QStringLiteral("cut text (too low): ") + Describe(label)};
        return {};
    }
    // Measured in one line with the mnemonic ampersand not counted, as the label draws it. For
    // example, 75 px of text in 60 px of room gives "cut text (60 of 75 px)".
    const QSize needed = metrics.size(Qt::TextShowMnemonic, text);
    if (needed.width() > room.width() || metrics.height() > room.height())
        return {QStringLiteral("cut text (%1 of %2 px): ").arg(room.width()).arg(needed.width()) + Describe(label)};
    return {};
}

QStringList clippedButton(const QAbstractButton& button)
{
    // Buttons without text, and tool buttons that show only their icon, have no text to cut.
    if (button.text().isEmpty())
        return {};
    if (const auto* tool = qobject_cast<const QToolButton*>(&button);
        tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return {};
    // The size the style needs for the text (and check mark or icon); a button may be larger.
    const QSize needed = button.minimumSizeHint().expandedTo(
        qobject_cast<const QPushButton*>(&button) ? QSize() : button.sizeHint());
    // For tool buttons, check boxes and radio buttons the width comes from the larger of their
    // minimum and preferred size hints.
    int neededWidth = needed.width();
    if (const auto* push = qobject_cast<const QPushButton*>(&button)) {
        // The minimum of a push button is Qt's 80-pixel norm, the text needs less: measure the text.
        neededWidth = button.fontMetrics().horizontalAdvance(QString(push->text()).remove(QLatin1Char('&'))) +
                      button.style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &button);
        if (!push->icon().isNull())
            neededWidth += push->iconSize().width() + 4;
    }
    // A button also counts as cut when it is lower than one line of its font.
    if (neededWidth > button.width() || button.fontMetrics().height() > button.height())
        return {QStringLiteral("cut text (%1 of %2 px): ").arg(button.width()).arg(neededWidth) + Describe(button)};
    return {};
}

QStringList clippedGroup(const QGroupBox& group)
{
    if (group.title().isEmpty())
        return {};
    QString title = group.title();
    // `title` is a copy, so taking out the ampersands leaves the group box alone. A checkable
    // group also needs room for its check box indicator plus 6 px.
    const int needed = group.fontMetrics().horizontalAdvance(title.remove(QLatin1Char('&'))) +
                       (group.isCheckable() ? group.style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6 : 0);
    if (needed > group.width())
        return {QStringLiteral("cut group title: ") + Describe(group)};
    return {};
}

QStringList clippedHeader(const QHeaderView& header)
{
    QStringList out;
    // A header without a model has no section texts to measure.
    if (!header.model())
        return out;
    for (int logical = 0; logical < header.count(); ++logical) {
        // Hidden and zero-width sections are not drawn, so they cannot cut anything.
        if (header.isSectionHidden(logical) || header.sectionSize(logical) == 0)
            continue;
        // A stretched last section takes whatever room is left over, so its size says nothing
        // about its title. It is measured but never reported.
        const bool stretched = header.stretchLastSection() && header.visualIndex(logical) == header.count() - 1;
        // As the header measures a section: in bold, with its picture and room for the sort arrow.
        QStyleOptionHeader option;
        option.initFrom(&header);
        option.orientation = header.orientation();
        option.section = logical;
        option.text = header.model()->headerData(logical, header.orientation()).toString();
        option.icon = qvariant_cast<QIcon>(header.model()->headerData(logical, header.orientation(), Qt::DecorationRole));
        QFont bold = header.font();
        bold.setBold(true);
        option.fontMetrics = QFontMetrics(bold);
        if (header.isSortIndicatorShown())
            option.sortIndicator = QStyleOptionHeader::SortDown;
        // With an empty contents size, the style returns just the room that the title, the icon
        // and the sort arrow take.
        const int needed = header.style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), &header).width();
        // Vertical headers are measured too, but only column titles are reported.
        if (!stretched && header.orientation() == Qt::Horizontal && needed > header.sectionSize(logical)) {
            out << QStringLiteral("cut column title \"%1\" (%2 of %3 px) in ")
                       .arg(header.model()->headerData(logical, Qt::Horizontal).toString())
                       .arg(header.sectionSize(logical))
                       .arg(needed) +
                       Describe(header);
        }
    }
    return out;
}

// Children a parent lays on top of each other on purpose, or moves about itself.
bool layersChildren(const QWidget& parent)
{
    // The children of these classes are skipped in Overlaps, since they lie over each other or
    // move by design.
    return qobject_cast<const QAbstractScrollArea*>(&parent) || qobject_cast<const QLineEdit*>(&parent) ||
           parent.inherits("QAbstractSpinBox") || parent.inherits("QComboBox") || parent.inherits("QTabBar") ||
           parent.inherits("QToolBar") || parent.inherits("QStatusBar") || parent.inherits("QMainWindow") ||
           parent.inherits("QDockWidget") || parent.inherits("QWebEngineView");
}

bool scrolls(const QWidget& parent)
{
    // A viewport is the widget that its scroll area moves. Overlaps lets the viewport's children
    // reach past its rectangle, and UnnamedControls leaves the viewport itself to the named list.
    const QWidget* area = parent.parentWidget();
    const auto* scroll = area ? qobject_cast<const QAbstractScrollArea*>(area) : nullptr;
    return scroll && scroll->viewport() == &parent;
}

bool isDots(const QString& name)
{
    QString rest = name;
    // A text made only of dots, the second character removed here, ampersands and spaces counts as
    // no name. "..." and "&" are reported, and so is an empty string.
    rest.remove(QLatin1Char('.')).remove(QChar(0x2026)).remove(QLatin1Char('&'));
    return rest.trimmed().isEmpty();
}

} // namespace

double ContrastRatio(const QColor& a, const QColor& b)
{
    // The checks measure contrast the same way ThemeColors does, because they call it directly.
    return ThemeColors::Contrast(a, b);
}

QStringList ClippedTexts(const QWidget& root)
{
    QStringList out;
    for (const QWidget* widget : shownWidgets(root)) {
        // QLabel, QAbstractButton, QGroupBox and QHeaderView are separate branches of QWidget, so
        // each widget goes through at most one check. Widgets of other classes add nothing.
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            out << clippedLabel(*label);
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            out << clippedButton(*button);
        else if (const auto* group = qobject_cast<const QGroupBox*>(widget))
            out << clippedGroup(*group);
        else if (const auto* header = qobject_cast<const QHeaderView*>(widget))
            out << clippedHeader(*header);
    }
    return out;
}

QStringList Overlaps(const QWidget& root)
{
    QStringList out;
    for (const QWidget* parent : shownWidgets(root)) {
        // The parent loop runs over every shown widget, and each parent's direct children are
        // compared with each other only, never with their cousins.
        if (layersChildren(*parent))
            continue;
        QList<const QWidget*> children;
        for (const QObject* object : parent->children()) {
            const auto* child = qobject_cast<const QWidget*>(object);
            // A dialog's size grip lies over the corner on purpose.
            if (child && !child->isWindow() && child->isVisibleTo(&root) && !child->size().isEmpty() &&
                !child->inherits("QSizeGrip"))
                children << child;
        }
        // Geometries are in the parent's coordinates, so only siblings can be compared this way. j
        // starts past i, so each pair is compared once and reported once.
        for (int i = 0; i < children.size(); ++i) {
            if (!scrolls(*parent) && !parent->rect().contains(children[i]->geometry()))
                out << QStringLiteral("out of its parent: ") + Describe(*children[i]);
            for (int j = i + 1; j < children.size(); ++j) {
                // QRect::intersects needs shared pixels. Rows at (0,0) 100x20 and (0,20) 100x20
                // only touch and pass, while a second row at (0,15) overlaps.
                if (children[i]->geometry().intersects(children[j]->geometry()))
                    out << QStringLiteral("overlap: ") + Describe(*children[i]) + QStringLiteral(" and ") +
                               Describe(*children[j]);
            }
        }
    }
    return out;
}

QStringList UnnamedControls(const QWidget& root)
{
    QStringList out;
    for (const QWidget* widget : shownWidgets(root)) {
        // A menu's items are its controls; the arrow keys move among them.
        if (const auto* menu = qobject_cast<const QMenu*>(widget)) {
            // Separators and hidden items are skipped; a visible item whose text is only dots is
            // reported. This branch is reached only for menus that shownWidgets keeps, such as
            // root when it is a menu.
            for (const QAction* action : menu->actions()) {
                if (!action->isSeparator() && action->isVisible() && isDots(action->text()))
                    out << QStringLiteral("no accessible name: an item of ") + Describe(*menu);
            }
            continue;
        }
        // Only controls the Tab key can land on need a name. A widget that hands its focus to a
        // proxy is skipped, because the proxy is checked in its place.
        if (!(widget->focusPolicy() & Qt::TabFocus) || widget->focusProxy() || widget->isWindow())
            continue;
        // The viewport and the scroll bars of a list belong to the list, which is named.
        if (scrolls(*widget))
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(const_cast<QWidget*>(widget));
        // A widget without an accessible interface gets an empty name, and so it is reported.
        const QString name = accessible ? accessible->text(QAccessible::Name) : QString();
        if (isDots(name))
            out << QStringLiteral("no accessible name: ") + Describe(*widget);
    }
    return out;
}

namespace {

// A control the Tab key stops at, as the user meets it: shown, usable, not a part of a composite
// control (the field inside a spin or combo box) and not handing its focus on.
bool tabStop(const QWidget& root, const QWidget& widget)
{
    // The widget must lie inside root, in the same window, and be enabled and visible. Any one of
    // these failing keeps it out of the chain.
    if (!(widget.focusPolicy() & Qt::TabFocus) || widget.focusProxy() || !widget.isEnabled() ||
        widget.window() != root.window() || !widget.isVisibleTo(&root) || !root.isAncestorOf(&widget))
        return false;
    // Walks up only as far as root. A widget inside a spin box or a combo box, or one that an
    // ancestor hands its focus to, is part of a larger control.
    for (const QWidget* up = widget.parentWidget(); up && up != &root; up = up->parentWidget()) {
        if (up->inherits("QAbstractSpinBox") || up->inherits("QComboBox") || up->focusProxy() == &widget)
            return false;
    }
    return true;
}

QRect placeIn(const QWidget& root, const QWidget& widget)
{
    // In root's coordinates, so that controls with different parents can be compared for reading
    // order.
    return QRect(widget.mapTo(&root, QPoint(0, 0)), widget.size());
}

// The menus of the window's menu bar, with their sub-menus.
void menuActions(const QMenu& menu, QSet<const QAction*>& out)
{
    for (const QAction* action : menu.actions()) {
        // Every action is added, including the ones that open a sub-menu; the recursion goes as
        // deep as the sub-menus go.
        out.insert(action);
        if (action->menu())
            menuActions(*action->menu(), out);
    }
}

bool hasMnemonic(const QString& text)
{
    // "&&" stands for a literal ampersand, so the search goes on past the pair. "Save && Close"
    // has no mnemonic and "&Save" has one. A lone "&" at the end marks nothing.
    for (qsizetype i = text.indexOf(QLatin1Char('&')); i >= 0 && i + 1 < text.size();
         i = text.indexOf(QLatin1Char('&'), i + 2)) {
        if (text.at(i + 1) != QLatin1Char('&'))
            return true;
    }
    return false;
}

bool groupReachesTab(const QAbstractButton& button)
{
    QList<QAbstractButton*> group;
    // An exclusive button group, or else every button directly inside the same parent when the
    // button is auto-exclusive. Any other button gets an empty list, so the answer is false.
    if (button.group() && button.group()->exclusive())
        group = button.group()->buttons();
    else if (button.autoExclusive() && button.parentWidget())
        group = button.parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
    return std::any_of(group.begin(), group.end(), [](const QAbstractButton* other) {
        // True when any member is one the Tab key can land on, because the arrow keys then lead
        // from it to the rest.
        return other->isEnabled() && other->isVisible() && (other->focusPolicy() & Qt::TabFocus);
    });
}

} // namespace

QStringList TabOrder(const QWidget& root)
{
    QList<const QWidget*> chain;
    // The guard caps the walk at 10000 steps in case the focus chain never comes back to root.
    int guard = 0;
    for (const QWidget* widget = root.nextInFocusChain(); widget && widget != &root && guard < 10000;
         widget = widget->nextInFocusChain(), ++guard) {
        if (tabStop(root, *widget))
            chain << widget;
    }
    QStringList out;
    for (int i = 0; i + 1 < chain.size(); ++i) {
        const QRect a = placeIn(root, *chain[i]);
        const QRect b = placeIn(root, *chain[i + 1]);
        // "Up" means the next control lies wholly above this one and starts left of its right
        // edge. A jump up to a new column further right is allowed. For example, with a at
        // (200,100) 100x30, a control at (10,20) 80x20 is reported, and one at (320,20) is not.
        const bool up = b.bottom() < a.top() && b.left() < a.right();
        // A control is on the same row when its middle lies within this one's height. On that row,
        // it must lie wholly to the left to be reported.
        const bool sameRow = b.center().y() >= a.top() && b.center().y() <= a.bottom();
        const bool left = sameRow && b.right() < a.left();
        if (up || left)
            out << QStringLiteral("tab order: ") + Describe(*chain[i + 1]) + QStringLiteral(" comes after ") +
                       Describe(*chain[i]);
    }
    return out;
}

QStringList UnreachableCommands(const QWidget& root, const QSet<QString>& menuTwins)
{
    QSet<const QAction*> inMenus;
    // Every menu bar anywhere in the tree counts, with the full depth of its menus.
    for (const QMenuBar* bar : root.findChildren<QMenuBar*>()) {
        for (const QAction* action : bar->actions()) {
            inMenus.insert(action);
            if (action->menu())
                menuActions(*action->menu(), inMenus);
        }
    }
    QStringList out;
    for (const QWidget* widget : shownWidgets(root)) {
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        // Disabled buttons are skipped, and so are buttons that Tab reaches or that have a
        // mnemonic or shortcut of their own. Only the ones left over are checked further.
        if (!button || !button->isEnabled() || (button->focusPolicy() & Qt::TabFocus) || hasMnemonic(button->text()) ||
            !button->shortcut().isEmpty())
            continue;
        // Of buttons that exclude each other the Tab key stops at the checked one; the arrow keys
        // move on to the others.
        if (button->isCheckable() && groupReachesTab(*button))
            continue;
        // The arrows of a tab bar and the like belong to their control, which the keyboard moves.
        if (button->parentWidget() && (button->parentWidget()->inherits("QTabBar") ||
                                       button->parentWidget()->inherits("QAbstractScrollArea")))
            continue;
        const auto* tool = qobject_cast<const QToolButton*>(button);
        const QAction* action = tool ? tool->defaultAction() : nullptr;
        // A tool button that shows an action can be reached another way: through a menu bar item,
        // the action's shortcut, or a twin command named in `menuTwins`.
        if (action && (inMenus.contains(action) || !action->shortcut().isEmpty() ||
                       menuTwins.contains(action->objectName())))
            continue;
        out << QStringLiteral("not reachable by keyboard: ") + Describe(*button);
    }
    return out;
}

QStringList PoorContrast(const QWidget& root, double minimum)
{
    QStringList out;
    for (const QWidget* widget : shownWidgets(root)) {
        const QPalette& colors = widget->palette();
        // Widgets with colours of their own: the desktop's theme does not choose them. A disabled
        // control's text need not stand out (it cannot be used).
        if (widget->testAttribute(Qt::WA_SetPalette) && widget->isEnabled()) {
            if (qobject_cast<const QLabel*>(widget)) {
                // A label that fills its own background is measured against its background role.
                // Otherwise it is measured against its parent's window colour, or its own window
                // colour when it has no parent.
                const QColor background = widget->autoFillBackground()
                                              ? colors.color(widget->backgroundRole())
                                              : widget->parentWidget() ? widget->parentWidget()->palette().color(
                                                                             QPalette::Window)
                                                                       : colors.color(QPalette::Window);
                if (ContrastRatio(colors.color(QPalette::WindowText), background) < minimum)
                    out << QStringLiteral("poor contrast: ") + Describe(*widget);
            } else if (qobject_cast<const QLineEdit*>(widget)) {
                if (ContrastRatio(colors.color(QPalette::Text), colors.color(QPalette::Base)) < minimum)
                    out << QStringLiteral("poor contrast: ") + Describe(*widget);
            }
        }
        // The first rows of a list in the colours its model gives them.
        const auto* view = qobject_cast<const QAbstractItemView*>(widget);
        // Header views are item views too, but they have no cells of their own. The item view
        // check runs whether or not the view has a palette of its own.
        if (!view || !view->model() || qobject_cast<const QHeaderView*>(view))
            continue;
        const QAbstractItemModel& model = *view->model();
        // Only the first six rows are measured, in every column.
        for (int row = 0; row < std::min(model.rowCount(), 6); ++row) {
            for (int column = 0; column < model.columnCount(); ++column) {
                const QModelIndex index = model.index(row, column);
                const QVariant back = index.data(Qt::BackgroundRole);
                const QVariant fore = index.data(Qt::ForegroundRole);
                // A cell whose model gives neither colour is drawn in the palette's colours, so it
                // is not measured. A cell with only one colour uses the palette's Base or Text for
                // the other.
                if (!back.isValid() && !fore.isValid())
                    continue;
                const QColor background = back.isValid() ? back.value<QBrush>().color() : colors.color(QPalette::Base);
                const QColor text = fore.isValid() ? fore.value<QBrush>().color() : colors.color(QPalette::Text);
                // Cells without display text have nothing to read.
                if (index.data().toString().isEmpty() || ContrastRatio(text, background) >= minimum)
                    continue;
                // The ratio is printed with two decimals. For example, a ratio of 3.14159 in the
                // third column of the first row gives "poor contrast 3.14:1 in row 0, column 2
                // of".
                out << QStringLiteral("poor contrast %1:1 in row %2, column %3 of ")
                               .arg(ContrastRatio(text, background), 0, 'f', 2)
                               .arg(row)
                               .arg(column) +
                           Describe(*widget);
            }
        }
    }
    return out;
}

QStringList BlurredPictures(const QWidget& root)
{
    QStringList out;
    for (const QWidget* widget : shownWidgets(root)) {
        const auto* label = qobject_cast<const QLabel*>(widget);
        if (!label || label->pixmap().isNull())
            continue;
        // A pixmap made for a lower scale than the label's is stretched when drawn. For example, a
        // 1x pixmap on a 2x screen gives "picture drawn at 1x on a 2x screen".
        if (label->pixmap().devicePixelRatio() < label->devicePixelRatioF())
            out << QStringLiteral("picture drawn at %1x on a %2x screen: ")
                           .arg(label->pixmap().devicePixelRatio())
                           .arg(label->devicePixelRatioF()) +
                       Describe(*label);
    }
    return out;
}

QStringList AllProblems(QWidget& root, bool contrast, const std::function<QStringList(const QWidget&)>& extra)
{
    // UnreachableCommands is not part of this run. `extra` runs after the built-in checks on every
    // pass.
    auto checkAll = [&] {
        QStringList out =
            ClippedTexts(root) + Overlaps(root) + UnnamedControls(root) + TabOrder(root) + BlurredPictures(root);
        if (contrast)
            out << PoorContrast(root);
        if (extra)
            out << extra(root);
        return out;
    };
    QStringList out = checkAll();
    // Only tab widgets visible to root at the moment the loop reaches them are walked. The page
    // that was current has already been checked by the first pass.
    for (QTabWidget* tabs : root.findChildren<QTabWidget*>()) {
        if (!tabs->isVisibleTo(&root))
            continue;
        const int current = tabs->currentIndex();
        for (int page = 0; page < tabs->count(); ++page) {
            if (page == current || !tabs->isTabEnabled(page))
                continue;
            tabs->setCurrentIndex(page);
            out << checkAll();
        }
        // Puts the current page back, so the widget is left as it was found.
        tabs->setCurrentIndex(current);
    }
    out.removeDuplicates();
    return out;
}

QString Describe(const QWidget& widget)
{
    QString text;
    // Only labels, buttons and group boxes have a text for the message; other widgets show empty
    // brackets.
    if (const auto* label = qobject_cast<const QLabel*>(&widget))
        text = label->text();
    else if (const auto* button = qobject_cast<const QAbstractButton*>(&widget))
        text = button->text();
    else if (const auto* group = qobject_cast<const QGroupBox*>(&widget))
        text = group->title();
    QString path;
    // The nearest ancestor with an object name, stopping at the window. Without one, the "in" part
    // is left empty.
    for (const QWidget* w = widget.parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        if (!w->objectName().isEmpty()) {
            path = w->objectName();
            break;
        }
    }
    // For example: QPushButton "saveButton" [&Save] in footer at 10,200 80x30. The text is cut to
    // 40 characters and the position is in the parent's coordinates.
    return QStringLiteral("%1 \"%2\" [%3] in %4 at %5,%6 %7x%8")
        .arg(QString::fromLatin1(widget.metaObject()->className()), widget.objectName(), text.left(40), path)
        .arg(widget.x())
        .arg(widget.y())
        .arg(widget.width())
        .arg(widget.height());
}

QPalette DarkPalette()
{
    // The colours a dark desktop scheme gives Fusion.
    QPalette dark;
    const QColor window(53, 53, 53);
    const QColor base(42, 42, 42);
    const QColor text(230, 230, 230);
    // setColor without a colour group sets the colour for every group, active, inactive and
    // disabled alike.
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, base);
    dark.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
    dark.setColor(QPalette::ToolTipBase, window);
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::BrightText, Qt::red);
    dark.setColor(QPalette::Link, QColor(110, 170, 255));
    dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
    dark.setColor(QPalette::HighlightedText, Qt::black);
    dark.setColor(QPalette::Light, QColor(80, 80, 80));
    dark.setColor(QPalette::Midlight, QColor(70, 70, 70));
    dark.setColor(QPalette::Mid, QColor(45, 45, 45));
    dark.setColor(QPalette::Dark, QColor(30, 30, 30));
    dark.setColor(QPalette::Shadow, Qt::black);
    // Then the disabled group alone gets grey text for these three roles, so disabled controls
    // look different.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(QPalette::Disabled, role, QColor(127, 127, 127));
    return dark;
}

} // namespace WidgetChecks
