#pragma once
// A round 16 x 16 lamp in a grey bezel used as an on/off switch: lit in its on colour,
// out in its off colour. A click only emits clicked(); the owner decides what it means.

#include <QColor>
#include <QWidget>

namespace tavrel {

class LedSwitch final : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSize = 16;
    static constexpr QColor kLime{0, 255, 0};
    static constexpr QColor kRed{255, 0, 0};

    explicit LedSwitch(QWidget* parent = nullptr);

    bool value() const { return m_value; }
    // From code: changes the lamp, emits nothing.
    void setValue(bool on);

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool m_value = false;
    bool m_pressed = false;
};

}  // namespace tavrel
