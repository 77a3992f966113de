/*
 * Checks what assistive technology learns of the widgets through Qt's accessibility interfaces,
 * and what it can make them do. A test builds a widget, fetches its interface through
 * accessible(), changes the widget and asks the same interface again, so the answers have to
 * follow the widget's present state. Actions return before their click happens; the tests
 * therefore count signals once right after doAction and again after sendPostedEvents has delivered
 * the queue. AccessibleEventRecorder listens to the announcements by way of a handler that is
 * global to the process. The widgets need a running QApplication.
 */
#include "widgets/accessibility.h"

#include <functional>
#include <vector>

#include <QAccessibleActionInterface>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "colors/stored_color.h"
#include "widgets/band_container.h"
#include "widgets/busy_animation.h"
#include "widgets/color_list.h"
#include "widgets/glyph_check_box.h"
#include "widgets/label3d.h"
#include "widgets/led_switch.h"
#include "widgets/transparent_button.h"

namespace tavrel {
namespace {

// Qt creates the interface at the first query and keeps it for the widget's lifetime, so callers
// must neither delete it nor use it once the widget is gone. The check is an EXPECT because an
// ASSERT cannot be used in a function that returns a value.
QAccessibleInterface* accessible(QWidget& widget) {
    QAccessibleInterface* found = QAccessible::queryAccessibleInterface(&widget);
    EXPECT_NE(found, nullptr);
    return found;
}

QString name(QWidget& widget) {
    return accessible(widget)->text(QAccessible::Name);
}

TEST(Accessibility, ACaptionReadsOutItsCurrentText) {
    Label3D label(QStringLiteral("???"));
    // Fetched once and asked again after every change below, which shows that it reads the label's
    // text anew instead of keeping the first one.
    QAccessibleInterface* a = accessible(label);
    EXPECT_EQ(a->role(), QAccessible::StaticText);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("???"));

    // The spy starts after construction, so the count of 1 below comes from setText alone.
    QSignalSpy changed(&label, &Label3D::textChanged);
    label.setText(QStringLiteral("03/09/2024 11:20:22AM"));
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("03/09/2024 11:20:22AM"));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), QStringLiteral("03/09/2024 11:20:22AM"));
    label.setText(QStringLiteral("03/09/2024 11:20:22AM"));
    EXPECT_EQ(changed.size(), 1) << "the same text again is no change";

    // A name given by the builder wins over the text.
    label.setAccessibleName(QStringLiteral("Date"));
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Date"));
}

// The label is shown first because a hidden widget is invisible in any case; only then does the
// invisible state come from the blank text. The same label turns visible to assistive technology
// as soon as it gets real text, without another show().
TEST(Accessibility, ACaptionOfBlankTextShowsNothingAndIsLeftOut) {
    Label3D label(QStringLiteral("   "));
    label.show();
    EXPECT_TRUE(accessible(label)->state().invisible);
    EXPECT_EQ(name(label), QString());
    label.setText(QStringLiteral("unreachable"));
    EXPECT_FALSE(accessible(label)->state().invisible);
}

TEST(Accessibility, ADisabledCaptionIsDisabled) {
    Label3D label(QStringLiteral("???"));
    label.setEnabled(false);
    EXPECT_TRUE(accessible(label)->state().disabled);
}

TEST(Accessibility, AGlyphCheckBoxIsACheckBoxInEachOfItsStates) {
    using State = GlyphCheckBox::State;
    const struct {
        State state;
        bool checked;
        bool mixed;
    } cases[] = {
        {State::Unchecked, false, false},
        {State::Checked, true, false},
        {State::Grayed, false, true},
    };
    for (const auto& c : cases) {
        GlyphCheckBox box;
        // Comes before setState so that the Grayed case can take its state; the other two cases do
        // not depend on it.
        box.setAllowGrayed(true);
        box.setState(c.state);
        QAccessibleInterface* a = accessible(box);
        EXPECT_EQ(a->role(), QAccessible::CheckBox);
        EXPECT_TRUE(a->state().checkable);
        // Checked and mixed are separate flags and exclude each other here: a grayed box reports
        // mixed and not checked.
        EXPECT_EQ(a->state().checked, c.checked) << static_cast<int>(c.state);
        EXPECT_EQ(a->state().checkStateMixed, c.mixed) << static_cast<int>(c.state);
    }
}

// The sources are added from the weakest to the strongest and none is taken away, so each step
// shows the new one winning over those already set: hint, then caption, then the builder's name.
TEST(Accessibility, AGlyphCheckBoxIsNamedByItsBuilderElseCaptionElseHint) {
    GlyphCheckBox box;
    box.setToolTip(QStringLiteral("hint"));
    EXPECT_EQ(name(box), QStringLiteral("hint"));
    box.setText(QStringLiteral("caption"));
    EXPECT_EQ(name(box), QStringLiteral("caption"));
    box.setAccessibleName(QStringLiteral("File 1 column"));
    EXPECT_EQ(name(box), QStringLiteral("File 1 column"));
}

TEST(Accessibility, AGlyphCheckBoxTogglesByItsActionAsByAClick) {
    GlyphCheckBox box;
    // Starts out checked, so that one toggle has to end in Unchecked, which a box that ignored it
    // would not show.
    box.setState(GlyphCheckBox::State::Checked);
    QSignalSpy clicks(&box, &GlyphCheckBox::clicked);
    QAccessibleActionInterface* actions = accessible(box)->actionInterface();
    ASSERT_NE(actions, nullptr);
    // The toggle comes first, as a button puts its press first.
    ASSERT_EQ(actions->actionNames().value(0), QAccessibleActionInterface::toggleAction());
    // The toggle returns at once; the click follows from the event loop.
    actions->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(clicks.size(), 0) << "the click ran inside the toggle";
    // Delivers every posted event at once, in place of a running event loop.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(box.state(), GlyphCheckBox::State::Unchecked);
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_FALSE(accessible(box)->state().checked);

    box.setEnabled(false);
    // The action may still be called on a disabled box; it simply leads to no click, so the count
    // stays at the 1 from before.
    actions->doAction(QAccessibleActionInterface::toggleAction());
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(clicks.size(), 1) << "a disabled box does not toggle";
}

TEST(Accessibility, APictureButtonIsAButtonNamedByItsHint) {
    QWidget parent;
    // The button belongs to the parent, which deletes it at the end of the test; hence the plain
    // pointer.
    TransparentButton* button =
        makePictureButton(&parent, QStringLiteral("TransparentButton14"), QRect(2, 2, 40, 33),
                          QStringLiteral("About"), QImage(32, 32, QImage::Format_ARGB32));
    QAccessibleInterface* a = accessible(*button);
    EXPECT_EQ(a->role(), QAccessible::Button);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("About"));
    EXPECT_EQ(a->text(QAccessible::Description), QString()) << "the hint is not said twice";

    // The press returns at once; the click follows from the event loop.
    QSignalSpy clicks(button, &TransparentButton::clicked);
    ASSERT_NE(a->actionInterface(), nullptr);
    EXPECT_EQ(a->actionInterface()->actionNames().value(0),
              QAccessibleActionInterface::pressAction());
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks.size(), 0) << "the click ran inside the press";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(clicks.size(), 1);

    // A press of a button disabled before the loop gets to it clicks nothing.
    a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // The order is the point: the press is already waiting when the button is disabled, so whether
    // it may click has to be decided on delivery, not only when it is asked for. The count stays
    // at the 1 of the first press.
    button->setEnabled(false);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(clicks.size(), 1);
}

TEST(Accessibility, ALedSwitchIsACheckBoxLitMeaningChecked) {
    LedSwitch led;
    led.setAccessibleName(QStringLiteral("3D Heading"));
    QAccessibleInterface* a = accessible(led);
    EXPECT_EQ(a->role(), QAccessible::CheckBox);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("3D Heading"));
    EXPECT_TRUE(a->state().checkable);
    EXPECT_FALSE(a->state().checked);
    led.setValue(true);
    EXPECT_TRUE(a->state().checked);

    // The toggle action is a click: the owner decides, the lamp itself stays as it is.
    QSignalSpy clicks(&led, &LedSwitch::clicked);
    ASSERT_NE(a->actionInterface(), nullptr);
    a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_EQ(clicks.size(), 0) << "the click ran inside the toggle";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(clicks.size(), 1);
    // Unlike the glyph check box, which changes its own state when toggled, the lamp only emits
    // clicked and stays lit until its owner calls setValue.
    EXPECT_TRUE(led.value());
}

TEST(Accessibility, ADisabledLedSwitchSaysSoAndItsToggleClicksNothing) {
    // Disabled itself or inside a disabled window, before its toggle is asked for or after
    // (before the event loop gets to the click): either way the lamp cannot be used.
    struct Case {
        const char* what;
        // Gets both widgets, so that a case can disable the lamp itself or the window around it.
        std::function<void(QWidget& window, LedSwitch& led)> disable;
        // True disables between the toggle and the delivery of its click, false before the toggle.
        bool afterTheToggle;
    };
    const std::vector<Case> cases = {
        {"the lamp itself", [](QWidget&, LedSwitch& led) { led.setEnabled(false); }, false},
        {"its window", [](QWidget& window, LedSwitch&) { window.setEnabled(false); }, false},
        {"the lamp, once its toggle was asked for",
         [](QWidget&, LedSwitch& led) { led.setEnabled(false); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        // Owned by the window, which is made anew for each case, so no state carries over from one
        // case to the next.
        auto* led = new LedSwitch(&window);
        led->setValue(true);
        QAccessibleInterface* a = accessible(*led);
        ASSERT_NE(a->actionInterface(), nullptr);
        QSignalSpy clicks(led, &LedSwitch::clicked);
        if (!c.afterTheToggle) {
            c.disable(window, *led);
            // Also holds when only the window was disabled, because a child of a disabled widget
            // counts as disabled itself.
            EXPECT_TRUE(a->state().disabled);
        }
        a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        if (c.afterTheToggle) {
            c.disable(window, *led);
        }
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(clicks.size(), 0) << "a disabled lamp does not toggle";
        EXPECT_TRUE(led->value());
        EXPECT_TRUE(a->state().checked);

        // Enabled again, its toggle clicks once more.
        window.setEnabled(true);
        // Both are enabled again, since the case may have disabled either one.
        led->setEnabled(true);
        a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCoreApplication::sendPostedEvents();
        // Exactly 1, so the toggle made while disabled was dropped, not kept back until the lamp
        // could be used again.
        EXPECT_EQ(clicks.size(), 1);
    }
}

// Showing the parent would show an ordinary child too. The animation is still invisible
// afterwards, which means that it hides itself when built and needs a show() of its own.
TEST(Accessibility, TheBusyAnimationIsNamedByItsHintAndBusyWhilePlaying) {
    QWidget parent;
    auto* animation = new BusyAnimation(&parent);
    animation->setToolTip(QStringLiteral("Think'n"));
    parent.show();
    QAccessibleInterface* a = accessible(*animation);
    EXPECT_EQ(a->role(), QAccessible::Animation);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Think'n"));
    EXPECT_TRUE(a->state().invisible) << "hidden as built";
    animation->show();
    // An animation that fails to start could not be busy, so the test ends here if start() returns
    // false.
    ASSERT_TRUE(animation->start());
    EXPECT_FALSE(a->state().invisible);
    EXPECT_TRUE(a->state().busy);
    animation->stop();
    EXPECT_FALSE(a->state().busy);
}

// What assistive technology was told of, as its bridge hears it.
class AccessibleEventRecorder {
public:
    struct Event {
        QObject* object;
        QAccessible::Event type;
        QString value;
    };
    AccessibleEventRecorder() {
        s_events.clear();
        // Events are only sent while assistive technology listens.
        m_wasActive = QAccessible::isActive();
        QAccessible::setActive(true);
        qDebug() << "ACTIVE" << QAccessible::isActive();
        // The earlier handler is kept so that the destructor can restore it; without that, later
        // tests would go on filling s_events.
        m_previous = QAccessible::installUpdateHandler(&record);
    }
    ~AccessibleEventRecorder() {
        QAccessible::installUpdateHandler(m_previous);
        QAccessible::setActive(m_wasActive);
    }
    // A copy would restore the handler and the active flag a second time, at the end of its own
    // life.
    AccessibleEventRecorder(const AccessibleEventRecorder&) = delete;
    AccessibleEventRecorder& operator=(const AccessibleEventRecorder&) = delete;

    // Filters by object as well as by type, because the handler hears the events of all widgets.
    // The stored pointer is only compared, not followed, so it does no harm if an object recorded
    // earlier has since been deleted.
    static std::vector<QString> valuesOf(QObject* object) {
        std::vector<QString> values;
        for (const Event& e : s_events) {
            if (e.object == object && e.type == QAccessible::ValueChanged) {
                values.push_back(e.value);
            }
        }
        return values;
    }

private:
    // Static because Qt takes a plain function pointer, with no place for an object; the events
    // are static for the same reason. The value is copied out here, since the event belongs to the
    // sender and need not outlive the call.
    static void record(QAccessibleEvent* event) {
        QString value;
        // The type has to be checked before the cast: only a value change carries a value, and
        // other events are recorded with an empty one.
        if (event->type() == QAccessible::ValueChanged) {
            value = static_cast<QAccessibleValueChangeEvent*>(event)->value().toString();
        }
        s_events.push_back({event->object(), event->type(), value});
        qDebug() << "EV" << event->object() << event->type() << value;
    }
    static inline std::vector<Event> s_events;
    QAccessible::UpdateHandler m_previous = nullptr;
    bool m_wasActive = false;
};

// The name of the item the list of a colour list holds selected.
QString selectedItemOf(QAccessibleInterface* list) {
    // Returns a text that is no colour's caption, so the comparison fails readably instead of
    // following a child that is not there.
    if (list->childCount() != 1) {
        return QStringLiteral("(no list)");
    }
    QAccessibleInterface* items = list->child(0);
    QStringList selected;
    for (int i = 0; i < items->childCount(); ++i) {
        QAccessibleInterface* item = items->child(i);
        if (item != nullptr && item->state().selected) {
            selected << item->text(QAccessible::Name);
        }
    }
    return selected.join(QLatin1Char(','));
}

TEST(Accessibility, TheColourListSaysItsColourAsValueTextAndSelectedItem) {
    QWidget window;
    auto* list = new ColorList(colorListEntries(), &window);
    list->setAccessibleName(QStringLiteral("Old"));
    window.show();
    // Positions count from 0: 1 is Maroon, 3 Olive and 4 Navy.
    list->setItemIndex(3);
    QAccessibleInterface* a = accessible(*list);
    EXPECT_EQ(a->role(), QAccessible::ComboBox);
    EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("Old"));
    struct Case {
        const char* how;
        std::function<void()> change;
        const char* caption;
    };
    // The cases run in turn on the same list, each starting from the colour the one before left.
    // The first changes nothing and so checks position 3, set above. The number 0x00FF0000 yields
    // Blue, not the red it would be in Qt's own RGB order.
    const Case cases[] = {
        {"as built", [] {}, "Olive"},
        {"a colour set", [&] { list->setColor(widgetColor(0x00FF0000)); }, "Blue"},
        {"a position set", [&] { list->setItemIndex(1); }, "Maroon"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        c.change();
        const QString caption = QString::fromLatin1(c.caption);
        // The same caption has to come out in three ways, as value, as text and as selected item,
        // since assistive technology may ask for any of them.
        EXPECT_EQ(a->text(QAccessible::Value), caption);
        ASSERT_NE(a->textInterface(), nullptr);
        EXPECT_EQ(a->textInterface()->text(0, a->textInterface()->characterCount()), caption);
        EXPECT_EQ(selectedItemOf(a), caption);
    }
    EXPECT_EQ(a->actionInterface()->actionNames().value(0),
              QAccessibleActionInterface::showMenuAction());
}

TEST(Accessibility, TheColourListFollowsAndAnnouncesAChoiceOfColour) {
    QWidget window;
    auto* list = new ColorList(colorListEntries(), &window);
    list->setAccessibleName(QStringLiteral("Old"));
    window.show();
    list->setItemIndex(3);
    list->setFocus();
    // Created after the list has been set up, so that setting position 3 is not among the recorded
    // events.
    AccessibleEventRecorder recorder;
    // Moves one position down, from 3 (Olive) to 4 (Navy).
    QTest::keyClick(list, Qt::Key_Down);  // a choice by keyboard, as a user makes it
    EXPECT_EQ(list->currentText(), QStringLiteral("Navy"));
    QAccessibleInterface* a = accessible(*list);
    EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("Navy"));
    EXPECT_EQ(a->textInterface()->text(0, -1), QStringLiteral("Navy"));
    EXPECT_EQ(selectedItemOf(a), QStringLiteral("Navy"));
    // The announcement goes out only where a platform bridge listens (not offscreen).
    if (QAccessible::isActive()) {
        // Compares the whole list of values, so a second announcement of the same choice would
        // fail as well.
        EXPECT_EQ(AccessibleEventRecorder::valuesOf(list),
                  std::vector<QString>{QStringLiteral("Navy")});
    }
}

// The colours of an open list are its items, named by their captions; each offers only the
// action that does something, its press, which chooses that colour as a click does.
TEST(Accessibility, AColourOfTheListIsChosenByItsPress) {
    QWidget window;
    auto* list = new ColorList(colorListEntries(), &window);
    window.show();
    list->setItemIndex(3);
    // Starts after setItemIndex, so only the change made by the press is counted.
    QSignalSpy changed(list, &ColorList::changed);
    QAccessibleInterface* view = accessible(*list)->child(0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->role(), QAccessible::List);
    ASSERT_EQ(view->childCount(), list->count());
    QAccessibleInterface* blue = nullptr;
    for (int i = 0; i < view->childCount(); ++i) {
        QAccessibleInterface* item = view->child(i);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->role(), QAccessible::ListItem);
        // Looking up a child's position has to lead back to the position it was fetched from.
        EXPECT_EQ(view->indexOfChild(item), i);
        ASSERT_NE(item->actionInterface(), nullptr);
        EXPECT_EQ(item->actionInterface()->actionNames(),
                  QStringList{QAccessibleActionInterface::pressAction()});
        if (item->text(QAccessible::Name) == QStringLiteral("Blue")) {
            blue = item;
        }
    }
    ASSERT_NE(blue, nullptr);
    // Like the clicks of the buttons, the choice is posted: the list keeps its colour until the
    // queue is delivered, and then changes exactly once.
    blue->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(changed.size(), 0) << "chosen inside the press";
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(list->currentText(), QStringLiteral("Blue"));
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(list->color(), widgetColor(0x00FF0000));
    // The item's interface was fetched before the choice and still answers afterwards, now as the
    // selected one.
    EXPECT_TRUE(blue->state().selected);
}

TEST(Accessibility, ContainersTakeTheRoleTheirBuilderGives) {
    BandContainer bands;
    bands.setAccessibleName(QStringLiteral("Locations"));
    EXPECT_EQ(accessible(bands)->role(), QAccessible::Pane);
    EXPECT_EQ(name(bands), QStringLiteral("Locations"));

    // A plain window is a window; a plain container inside one a client area, unless its
    // builder says otherwise.
    QWidget window;
    EXPECT_EQ(accessible(window)->role(), QAccessible::Window);
    // Differs from the window above only in having a parent, which is what turns its role from
    // Window into Client.
    auto* plain = new QWidget(&window);
    EXPECT_EQ(accessible(*plain)->role(), QAccessible::Client);
    auto* line = new QWidget(&window);
    // The role given here replaces the Client that an equal container without it has just
    // reported.
    setAccessibleRole(*line, QAccessible::Separator);
    EXPECT_EQ(accessible(*line)->role(), QAccessible::Separator);
}

}  // namespace
}  // namespace tavrel
