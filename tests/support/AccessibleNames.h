#pragma once

// What a screen reader can say of a window's controls: each one a user can
// press, tick, type into or choose from needs a name, from its text or its
// accessible name (an icon alone tells a screen reader nothing).

#include <QAccessible>
#include <QStringList>
#include <QWidget>

namespace AccessibleNames {

inline bool isInteractive(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
        return true;
    default:
        return false;
    }
}

// Widgets count when they would show with \a window (which need not be on
// screen itself); other nodes (rows, cells) when they are visible.
inline void collect(QAccessibleInterface *node, const QWidget *window, QStringList &unnamed)
{
    if (!node)
        return;
    const auto *widget = qobject_cast<const QWidget *>(node->object());
    if (widget ? widget != window && !widget->isVisibleTo(window) : node->state().invisible)
        return;
    if (isInteractive(node->role()) && node->text(QAccessible::Name).trimmed().isEmpty()) {
        const QObject *object = node->object();
        unnamed << QStringLiteral("%1 (%2, role %3)")
                       .arg(object ? object->objectName() : QString(),
                            object ? QString::fromLatin1(object->metaObject()->className()) : QString())
                       .arg(int(node->role()));
    }
    for (int i = 0; i < node->childCount(); ++i)
        collect(node->child(i), window, unnamed);
}

/// The controls of \a window, as it shows them, that have no name.
inline QStringList unnamedControls(QWidget *window)
{
    QStringList unnamed;
    collect(QAccessible::queryAccessibleInterface(window), window, unnamed);
    return unnamed;
}

} // namespace AccessibleNames
