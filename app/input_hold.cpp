/*
 * Takes the user's input to one window out of the event stream by filtering the application's
 * events, and passes the sink an action that sends a replica to the same receiver. The filter is
 * installed just while the hold is on. An event passes untouched unless it is of a user input type
 * and its receiver belongs to the window. A replayed event goes through the application's filters
 * again, so one delivered while the hold is on is held once more.
 */
#include "app/input_hold.h"

#include <memory>

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace tavrel {

InputHold::InputHold(QWidget& window, Sink sink) : m_window(window), m_sink(std::move(sink)) {}

InputHold::~InputHold() {
    setHolding(false);
}

void InputHold::setHolding(bool holding) {
    // Asking for the present state again changes nothing, so the filter is not installed twice.
    // Without an application object there is nothing to filter, which matters when the destructor
    // runs late.
    if (holding == m_holding || !QCoreApplication::instance()) {
        return;
    }
    m_holding = holding;
    if (holding) {
        QCoreApplication::instance()->installEventFilter(this);
    } else {
        QCoreApplication::instance()->removeEventFilter(this);
    }
}

bool InputHold::isUserInput(int eventType) {
    switch (eventType) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return true;
        default:
            return false;
    }
}

bool InputHold::isOfWindow(QObject* receiver) const {
    // Qt delivers native input to the QWindow first and to the widget under it afterwards.
    // Catching it here takes it out before a widget sees it, and the replay to the QWindow repeats
    // the whole way down.
    if (receiver == m_window.windowHandle()) {
        return true;
    }
    if (!receiver->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(receiver);
    // isAncestorOf stops at window borders, so a dialog parented to this window keeps its input.
    return widget == &m_window || m_window.isAncestorOf(widget);
}

namespace {

// Makes, when called, an event equal to the given one as it is now. Mouse and wheel events
// are built anew at delivery: a pointer event's point shares its data with the device's
// live pointer state, which later events move on, so a copy kept for later would change.
std::function<std::unique_ptr<QEvent>()> replicaOf(const QEvent& event) {
    switch (event.type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick: {
            const auto& m = static_cast<const QMouseEvent&>(event);
            return [type = m.type(), pos = m.position(), scene = m.scenePosition(),
                    global = m.globalPosition(), button = m.button(), buttons = m.buttons(),
                    modifiers = m.modifiers(), device = m.pointingDevice(),
                    time = m.timestamp()]() -> std::unique_ptr<QEvent> {
                auto copy = std::make_unique<QMouseEvent>(type, pos, scene, global, button, buttons,
                                                          modifiers, device);
                // The constructor takes no timestamp, so it is set here and the receiver sees the
                // time of the original input.
                copy->setTimestamp(time);
                return copy;
            };
        }
        case QEvent::Wheel: {
            const auto& w = static_cast<const QWheelEvent&>(event);
            return
                [pos = w.position(), global = w.globalPosition(), pixels = w.pixelDelta(),
                 angle = w.angleDelta(), buttons = w.buttons(), modifiers = w.modifiers(),
                 phase = w.phase(), inverted = w.inverted(), source = w.source(),
                 device = w.pointingDevice(), time = w.timestamp()]() -> std::unique_ptr<QEvent> {
                    auto copy =
                        std::make_unique<QWheelEvent>(pos, global, pixels, angle, buttons,
                                                      modifiers, phase, inverted, source, device);
                    copy->setTimestamp(time);
                    return copy;
                };
        }
        default: {
            // The event dies once the filter has returned, so it is cloned now. A std::function
            // must be copyable, hence the shared pointer, and each call clones again to give the
            // caller an event of its own.
            std::shared_ptr<QEvent> copy(event.clone());
            return [copy] { return std::unique_ptr<QEvent>(copy->clone()); };
        }
    }
}

}  // namespace

bool InputHold::eventFilter(QObject* receiver, QEvent* event) {
    if (!m_holding || !isUserInput(event->type()) || !isOfWindow(receiver)) {
        return false;
    }
    // Delivered later to the same receiver; a receiver that is gone by then gets nothing.
    QPointer<QObject> target(receiver);
    m_sink([target, make = replicaOf(*event)] {
        if (target) {
            const std::unique_ptr<QEvent> replica = make();
            QCoreApplication::sendEvent(target, replica.get());
        }
    });
    // True ends the delivery here; the sink now holds the sole way for this input to arrive.
    return true;
}

}  // namespace tavrel
