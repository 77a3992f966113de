#pragma once
// A plain panel in one colour with an outer and an inner bevel of one pixel each, and a
// strip that draws the etched edge (raised inner, lowered outer) and clips its content
// to the inside of that edge.

#include <QWidget>

#include "widgets/system_colors.h"

namespace tavrel {

class BevelPanel final : public QWidget {
    Q_OBJECT
public:
    enum class Bevel { None, Lowered, Raised };

    explicit BevelPanel(QWidget* parent = nullptr);

    void setColor(const WidgetColor& color);
    void setBevels(Bevel outer, Bevel inner);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    WidgetColor m_color = SystemColor::BtnFace;
    Bevel m_outer = Bevel::None;
    Bevel m_inner = Bevel::None;
};

class StripFrame final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kEdge = 2;

    explicit StripFrame(QWidget* parent = nullptr);
    // The widget that holds the strip's content, inside the edge.
    QWidget* inside() const { return m_inside; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_inside;
};

}  // namespace tavrel
