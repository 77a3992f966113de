#pragma once
// Walks the accessibility tree of a window as assistive technology sees it, for the tests
// of every window: each element with the widget behind it, its role, name, value,
// description and state.

#include <vector>

#include <QAccessible>
#include <QString>

class QWidget;

namespace tavrel::testing {

struct AccessibleElement {
    QObject* object = nullptr;
    QString objectName;  // of the widget behind the element
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString value;
    QString description;
    QAccessible::State state;
    int depth = 0;
    bool parentMatches = true;  // the element's parent is the element it was reached from
};

// Every element from the window down, depth first, in child order.
std::vector<AccessibleElement> walkAccessibleTree(QWidget& window);

// Layout containers, separators and frames: elements that show no content of their own
// and that screen readers pass over (a generic client area is announced as a filler).
bool isDecoration(const AccessibleElement& element);

// What must have a name: an element on screen that is not decoration.
bool needsName(const AccessibleElement& element);

// The element of the widget of that object name, or nullptr.
const AccessibleElement* findElement(const std::vector<AccessibleElement>& elements,
                                     const QString& objectName);

// The elements that need a name and have none, by object name, for a failure message.
QString unnamedElements(const std::vector<AccessibleElement>& elements);

// Counts for the record: elements in all, those shown that need a name, and those named.
struct AccessibleCounts {
    int total = 0;
    int decoration = 0;
    int hidden = 0;
    int needingName = 0;
    int named = 0;
    int namedInAll = 0;  // layout containers and hidden elements included
};
AccessibleCounts countElements(const std::vector<AccessibleElement>& elements);

}  // namespace tavrel::testing
