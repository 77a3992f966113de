#pragma once
// Holds back the user's input to one window while it is busy: each mouse button, key,
// wheel or touch event meant for the window or any of its widgets is taken out of the
// stream and handed to a sink as an action that delivers it later, exactly as it came.
// Painting, timers, window-system requests (a close by the frame) and mouse moves pass.

#include <functional>

#include <QObject>

class QWidget;

namespace tavrel {

class InputHold final : public QObject {
    Q_OBJECT
public:
    using Sink = std::function<void(std::function<void()>)>;
    InputHold(QWidget& window, Sink sink);
    ~InputHold() override;

    // While on, the hold watches every event of the application.
    void setHolding(bool holding);

    // Whether an event of this type counts as the user's input.
    static bool isUserInput(int eventType);

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    bool isOfWindow(QObject* receiver) const;

    QWidget& m_window;
    Sink m_sink;
    bool m_holding = false;
};

}  // namespace tavrel
