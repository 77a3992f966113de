/*
 * Flattens a window's accessibility tree into a vector of plain records and answers questions
 * about that vector. The walk copies what each interface reports at that moment, so the other
 * functions work on a snapshot and do not query the widgets again. The object pointers in the
 * records are borrowed and hold only while the widgets live. Naming rests on one shared test: what
 * counts as decoration decides both which elements need a name and how the counts are split.
 */
#include "tests/widgets/accessibility_walk.h"

#include <QStringList>
#include <QWidget>

namespace tavrel::testing {

namespace {

void walk(QAccessibleInterface* element, QAccessibleInterface* parent, int depth,
          std::vector<AccessibleElement>& out) {
    // A missing or invalid interface ends its whole branch, so nothing below it is recorded. At
    // the root this gives an empty vector.
    if (element == nullptr || !element->isValid()) {
        return;
    }
    AccessibleElement e;
    e.object = element->object();
    e.objectName = e.object != nullptr ? e.object->objectName() : QString();
    e.role = element->role();
    e.name = element->text(QAccessible::Name);
    e.value = element->text(QAccessible::Value);
    e.description = element->text(QAccessible::Description);
    e.state = element->state();
    e.depth = depth;
    e.parentMatches = parent == nullptr || element->parent() == parent;
    // Recorded before the recursion, which puts a parent ahead of its children in the vector.
    out.push_back(e);
    for (int i = 0; i < element->childCount(); ++i) {
        walk(element->child(i), element, depth + 1, out);
    }
}

}  // namespace

std::vector<AccessibleElement> walkAccessibleTree(QWidget& window) {
    std::vector<AccessibleElement> elements;
    walk(QAccessible::queryAccessibleInterface(&window), nullptr, 0, elements);
    return elements;
}

bool isDecoration(const AccessibleElement& element) {
    switch (element.role) {
        case QAccessible::Client:
        case QAccessible::Separator:
        case QAccessible::Border:
            return true;
        default:
            return false;
    }
}

bool needsName(const AccessibleElement& element) {
    return !element.state.invisible && !isDecoration(element);
}

// The first match in walk order wins, and the pointer refers into the caller's vector, so it is
// lost when that vector changes or goes away.
const AccessibleElement* findElement(const std::vector<AccessibleElement>& elements,
                                     const QString& objectName) {
    for (const AccessibleElement& e : elements) {
        if (e.objectName == objectName) {
            return &e;
        }
    }
    return nullptr;
}

QString unnamedElements(const std::vector<AccessibleElement>& elements) {
    QStringList names;
    for (const AccessibleElement& e : elements) {
        if (needsName(e) && e.name.trimmed().isEmpty()) {
            names << QStringLiteral("%1 (role %2)").arg(e.objectName).arg(int(e.role));
        }
    }
    return names.join(QStringLiteral(", "));
}

AccessibleCounts countElements(const std::vector<AccessibleElement>& elements) {
    AccessibleCounts counts;
    for (const AccessibleElement& e : elements) {
        ++counts.total;
        if (!e.name.trimmed().isEmpty()) {
            ++counts.namedInAll;
        }
        // Decoration is tested before visibility, so a hidden separator counts as decoration and
        // not as hidden. The three branches exclude each other: decoration, hidden and needingName
        // add up to total.
        if (isDecoration(e)) {
            ++counts.decoration;
        } else if (e.state.invisible) {
            ++counts.hidden;
        } else {
            ++counts.needingName;
            if (!e.name.trimmed().isEmpty()) {
                ++counts.named;
            }
        }
    }
    return counts;
}

}  // namespace tavrel::testing
