#include "widgets/accessibility.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QVariant>
#include <QWidget>

#include "widgets/band_container.h"
#include "widgets/busy_animation.h"
#include "widgets/color_list.h"
#include "widgets/glyph_check_box.h"
#include "widgets/label3d.h"
#include "widgets/led_switch.h"
#include "widgets/transparent_button.h"

namespace tavrel {

namespace {

constexpr const char* kRoleProperty = "tavrelAccessibleRole";

// The name a control takes when its builder gave it none: its caption, else its hint.
QString nameOf(const QWidget& widget, const QString& caption) {
    if (!widget.accessibleName().isEmpty()) {
        return widget.accessibleName();
    }
    return caption.isEmpty() ? widget.toolTip() : caption;
}

// Whether a modal window other than the widget's own (or one it opened) keeps the user
// from acting on the widget, as it keeps mouse and keyboard from it. Qt blocks the input
// of such windows without disabling their widgets.
bool blockedByModalWindow(const QWidget& widget) {
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) {
        return false;
    }
    for (const QWidget* w = &widget; w != nullptr; w = w->parentWidget()) {
        if (w == modal) {
            return false;  // inside the modal window, or a window it opened
        }
    }
    if (modal->windowModality() != Qt::WindowModal) {
        return true;
    }
    // A window-modal dialog blocks only the windows it belongs to.
    for (const QWidget* w = modal->parentWidget(); w != nullptr; w = w->parentWidget()) {
        if (w->window() == widget.window()) {
            return true;
        }
    }
    return false;
}

// Whether an action of assistive technology may act on the widget now: as mouse and
// keyboard could, enabled and not behind a modal window.
bool mayAct(const QWidget& widget) {
    return widget.isEnabled() && !blockedByModalWindow(widget);
}

// Runs the action from the event loop, so that the call of assistive technology returns
// at once: an action that opens a modal window (a dialog, an error box) would otherwise
// hold the screen reader until that window closes. The action runs only if the widget
// may still be acted on by then.
template <typename Act>
void actLater(QWidget& widget, Act act) {
    QMetaObject::invokeMethod(
        &widget,
        [target = QPointer<QWidget>(&widget), act = std::move(act)] {
            if (target != nullptr && mayAct(*target)) {
                act();
            }
        },
        Qt::QueuedConnection);
}

// A control made for one action (a press, a toggle, opening its list), taken as mouse and
// keyboard take it: that action comes first among the control's actions, as a button puts
// its press first, and it runs from the event loop, only while the control may be acted on.
template <typename Control>
class OneActionInterface : public QAccessibleWidget {
public:
    using Act = void (*)(Control&);

    OneActionInterface(QWidget* widget, QAccessible::Role role, QString action, Act act)
        : QAccessibleWidget(widget, role), m_action(std::move(action)), m_act(act) {}

    QStringList actionNames() const override {
        return QStringList{m_action} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString& action) override {
        if (action != m_action) {
            QAccessibleWidget::doAction(action);
            return;
        }
        if (mayAct(control())) {
            actLater(control(), [target = &control(), act = m_act] { act(*target); });
        }
    }

protected:
    Control& control() const { return *static_cast<Control*>(object()); }

private:
    QString m_action;
    Act m_act;
};

// The read-only text a control shows, as a screen reader reads it over a text interface
// (the platform bridges send no value of a static text): no selection, no cursor.
class ShownTextInterface : public QAccessibleTextInterface {
public:
    QString text(int startOffset, int endOffset) const override {
        const QString all = shownText();
        const int start = std::clamp(startOffset, 0, static_cast<int>(all.size()));
        const int end = endOffset < 0 ? static_cast<int>(all.size())
                                      : std::clamp(endOffset, start, static_cast<int>(all.size()));
        return all.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(shownText().size()); }
    void selection(int /*selectionIndex*/, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int /*startOffset*/, int /*endOffset*/) override {}
    void removeSelection(int /*selectionIndex*/) override {}
    void setSelection(int /*selectionIndex*/, int /*startOffset*/, int /*endOffset*/) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int /*position*/) override {}
    QRect characterRect(int /*offset*/) const override { return QRect(); }
    int offsetAtPoint(const QPoint& /*point*/) const override { return -1; }
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override {}
    QString attributes(int offset, int* startOffset, int* endOffset) const override {
        *startOffset = offset;
        *endOffset = offset;
        return QString();
    }

protected:
    virtual QString shownText() const = 0;
};

// A caption reads out its text, so every date, size, server and path cell says what it
// shows. A caption of blank text shows nothing and is left out as invisible. A caption
// named by its builder (a cell named by its location and column) says its text as its
// value.
class Label3DInterface final : public QAccessibleWidget, public ShownTextInterface {
public:
    explicit Label3DInterface(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    using ShownTextInterface::text;
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            return isBlank() ? QString() : label().text();
        }
        if (t == QAccessible::Value && !widget()->accessibleName().isEmpty()) {
            return isBlank() ? QString() : label().text();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (isBlank()) {
            s.invisible = true;
        }
        return s;
    }

protected:
    // What the caption shows: a cell named by its location and column reads its date or
    // size here.
    QString shownText() const override { return isBlank() ? QString() : label().text(); }

private:
    const Label3D& label() const { return *static_cast<const Label3D*>(object()); }
    bool isBlank() const { return label().text().trimmed().isEmpty(); }
};

// A check box that shows its state only as a picture.
class GlyphCheckBoxInterface final : public OneActionInterface<GlyphCheckBox> {
public:
    explicit GlyphCheckBoxInterface(QWidget* widget)
        : OneActionInterface(widget, QAccessible::CheckBox, toggleAction(),
                             [](GlyphCheckBox& box) { box.click(); }) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            return nameOf(box(), box().text());
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = box().state() == GlyphCheckBox::State::Checked;
        s.checkStateMixed = box().state() == GlyphCheckBox::State::Grayed;
        return s;
    }

private:
    GlyphCheckBox& box() const { return control(); }
};

// A picture button is named by its hint, the only words it has.
class TransparentButtonInterface final : public OneActionInterface<TransparentButton> {
public:
    explicit TransparentButtonInterface(QWidget* widget)
        : OneActionInterface(widget, QAccessible::Button, pressAction(),
                             [](TransparentButton& button) { button.click(); }) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            return nameOf(button(), button().text());
        }
        if (t == QAccessible::Description && button().accessibleDescription().isEmpty()) {
            // The hint is already the name; saying it twice helps nobody.
            return QString();
        }
        return QAccessibleWidget::text(t);
    }

private:
    TransparentButton& button() const { return control(); }
};

// An on/off lamp used as a switch: a check box, lit meaning checked. It takes no focus, so
// its toggle action is how a keyboard or screen-reader user clicks it.
class LedSwitchInterface final : public OneActionInterface<LedSwitch> {
public:
    // Its toggle does what a click does: the owner decides what it means.
    explicit LedSwitchInterface(QWidget* widget)
        : OneActionInterface(widget, QAccessible::CheckBox, toggleAction(),
                             [](LedSwitch& led) { emit led.clicked(); }) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            return nameOf(led(), QString());
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = led().value();
        return s;
    }

private:
    LedSwitch& led() const { return control(); }
};

class BusyAnimationInterface final : public QAccessibleWidget {
public:
    explicit BusyAnimationInterface(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Animation) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            return nameOf(*widget(), QString());
        }
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty()) {
            return QString();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.busy = static_cast<const BusyAnimation*>(object())->isPlaying();
        return s;
    }
};

// A drop-down list named by its builder (after its caption) that says the colour it holds
// as a sighted user reads it beside the swatch: as its value, as its text, and as the
// selected item of its list. The toolkit's own drop-down interface names a list by its
// current text on this desktop and leaves the caption to a label that must be a QLabel;
// the lists' captions are 3-D captions, so the list carries its caption as its own name.
// A change of colour is announced by the drop-down itself (a value change).
class ColorListInterface final : public OneActionInterface<ColorList>, public ShownTextInterface {
public:
    explicit ColorListInterface(QWidget* widget)
        : OneActionInterface(widget, QAccessible::ComboBox, showMenuAction(),
                             [](ColorList& list) { list.showPopup(); }) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    using ShownTextInterface::text;
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) {
            return shown();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const bool open = list().view() != nullptr && list().view()->isVisible();
        s.expandable = true;
        s.expanded = open;
        s.collapsed = !open;
        return s;
    }

    // The list of colours, with the colour held selected in it.
    int childCount() const override { return list().view() != nullptr ? 1 : 0; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 && list().view() != nullptr
                   ? QAccessible::queryAccessibleInterface(list().view())
                   : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child != nullptr && child->object() == list().view() ? 0 : -1;
    }

protected:
    // The text shown in the closed box: the colour's caption.
    QString shownText() const override { return shown(); }

private:
    ColorList& list() const { return control(); }
    QString shown() const { return list().currentText(); }
};

// A push button whose press obeys modal windows and returns at once, as the picture
// buttons' does; the toolkit's own presses a button behind a modal dialog.
class PushButtonInterface final : public OneActionInterface<QPushButton> {
public:
    explicit PushButtonInterface(QWidget* widget)
        : OneActionInterface(widget, QAccessible::Button, pressAction(),
                             [](QPushButton& button) { button.click(); }) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            QString caption = button().text();
            caption.remove(QLatin1Char('&'));
            return nameOf(button(), caption);
        }
        if (t == QAccessible::Description && button().accessibleDescription().isEmpty()) {
            return button().toolTip();
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.defaultButton = button().isDefault();
        s.pressed = button().isDown();
        if (button().isCheckable()) {
            s.checkable = true;
            s.checked = button().isChecked();
        }
        return s;
    }

private:
    QPushButton& button() const { return control(); }
};

// One colour of an open colour list: named by its caption, selected while it is the one
// held, and chosen by its press as a click on it chooses it. (The toolkit's items of a
// list offer a toggle of their selection, which in a drop-down list chooses nothing.)
class ColorItemInterface final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    ColorItemInterface(QAbstractItemView* view, int row) : m_view(view), m_row(row) {}

    bool isValid() const override {
        return m_view != nullptr && m_view->model() != nullptr &&
               m_row < m_view->model()->rowCount();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        return m_view != nullptr ? m_view->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return m_view != nullptr ? QAccessible::queryAccessibleInterface(m_view.data()) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid()) {
            return QString();
        }
        return index().data(Qt::DisplayRole).toString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) {
            return QRect();
        }
        const QRect r = m_view->visualRect(index());
        return QRect(m_view->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.selected =
            m_view->selectionModel() != nullptr && m_view->selectionModel()->isSelected(index());
        s.invisible = !m_view->isVisible();
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override { return {pressAction()}; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& action) override {
        ColorList* list = owner();
        if (action != pressAction() || list == nullptr || !mayAct(*list)) {
            return;
        }
        actLater(*list, [list, row = m_row] {
            list->setCurrentIndex(row);
            list->hidePopup();
            emit list->activated(row);
        });
    }

private:
    QModelIndex index() const { return m_view->model()->index(m_row, 0); }
    ColorList* owner() const {
        for (QObject* o = m_view; o != nullptr; o = o->parent()) {
            if (auto* list = qobject_cast<ColorList*>(o)) {
                return list;
            }
        }
        return nullptr;
    }

    QPointer<QAbstractItemView> m_view;
    int m_row;
};

// The list of an open colour list, whose items are colours to choose.
class ColorListViewInterface final : public QAccessibleWidget {
public:
    explicit ColorListViewInterface(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::List) {}
    ~ColorListViewInterface() override {
        for (const QAccessible::Id id : m_items) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }
    ColorListViewInterface(const ColorListViewInterface&) = delete;
    ColorListViewInterface& operator=(const ColorListViewInterface&) = delete;

    // The drop-down the list belongs to, as it names the list its child (the popup frame
    // between them is no element of its own).
    QAccessibleInterface* parent() const override {
        for (QObject* o = object()->parent(); o != nullptr; o = o->parent()) {
            if (qobject_cast<ColorList*>(o) != nullptr) {
                return QAccessible::queryAccessibleInterface(o);
            }
        }
        return QAccessibleWidget::parent();
    }
    int childCount() const override {
        return view().model() != nullptr ? view().model()->rowCount() : 0;
    }
    QAccessibleInterface* child(int index) const override {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        const auto at = static_cast<std::size_t>(index);
        if (m_items.size() <= at) {
            m_items.resize(at + 1, 0);
        }
        if (m_items[at] == 0) {
            m_items[at] =
                QAccessible::registerAccessibleInterface(new ColorItemInterface(&view(), index));
        }
        return QAccessible::accessibleInterface(m_items[at]);
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            if (m_items[i] != 0 && QAccessible::accessibleInterface(m_items[i]) == child) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

private:
    QAbstractItemView& view() const { return *static_cast<QAbstractItemView*>(object()); }
    mutable std::vector<QAccessible::Id> m_items;
};

QAccessibleInterface* componentInterface(const QString& className, QObject* object) {
    if (object == nullptr || !object->isWidgetType()) {
        return nullptr;
    }
    auto* widget = static_cast<QWidget*>(object);
    const auto is = [&className](const QMetaObject& meta) {
        return className == QLatin1String(meta.className());
    };
    if (is(Label3D::staticMetaObject)) {
        return new Label3DInterface(widget);
    }
    if (is(GlyphCheckBox::staticMetaObject)) {
        return new GlyphCheckBoxInterface(widget);
    }
    if (is(TransparentButton::staticMetaObject)) {
        return new TransparentButtonInterface(widget);
    }
    if (is(LedSwitch::staticMetaObject)) {
        return new LedSwitchInterface(widget);
    }
    if (is(BusyAnimation::staticMetaObject)) {
        return new BusyAnimationInterface(widget);
    }
    if (is(ColorList::staticMetaObject)) {
        return new ColorListInterface(widget);
    }
    if (className == QLatin1String("QListView") &&
        widget->property(kColorListViewProperty).isValid()) {
        return new ColorListViewInterface(widget);
    }
    if (className == QLatin1String("QPushButton")) {
        return new PushButtonInterface(widget);
    }
    if (is(BandContainer::staticMetaObject)) {
        return new QAccessibleWidget(widget, QAccessible::Pane);
    }
    // Reached for every widget whose own classes had no interface: a plain container
    // whose builder gave it a role, or a plain widget that is a window of its own (the
    // toolkit would call it a client area).
    if (className == QLatin1String("QWidget")) {
        const QVariant role = widget->property(kRoleProperty);
        if (role.isValid()) {
            return new QAccessibleWidget(widget, static_cast<QAccessible::Role>(role.toInt()));
        }
        if (widget->isWindow()) {
            return new QAccessibleWidget(widget, QAccessible::Window);
        }
    }
    return nullptr;
}

}  // namespace

void installAccessibleInterfaces() {
    static const bool installed = [] {
        QAccessible::installFactory(&componentInterface);
        return true;
    }();
    (void)installed;
}

void setAccessibleRole(QWidget& widget, QAccessible::Role role) {
    installAccessibleInterfaces();
    widget.setProperty(kRoleProperty, static_cast<int>(role));
}

}  // namespace tavrel
