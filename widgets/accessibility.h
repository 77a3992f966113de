#pragma once
// What the toolkit components tell assistive technology (screen readers, magnifiers, test
// tools): each component's role, name, state and actions, through interfaces that the
// accessibility framework asks one factory for. A component installs the factory as it
// is built, so no program or test has to remember to.

#include <QAccessible>

class QWidget;

namespace tavrel {

// Marks the list view of a colour list, whose items the factory makes choices of colour.
inline constexpr const char* kColorListViewProperty = "tavrelColorListView";

// Installs the components' interface factory; later calls do nothing.
void installAccessibleInterfaces();

// Gives a plain container (a QWidget of no class of its own) the role it plays, such as a
// grouping or a separator, where the default role of a generic client area would say
// nothing. Must be called before the widget is first queried, that is, as it is built.
void setAccessibleRole(QWidget& widget, QAccessible::Role role);

}  // namespace tavrel
