#pragma once
// A panel painted from its state alone: a fill colour and a frame of one-pixel lines, from
// the outside in, each with its own top-left and bottom-right colour. A left press emits
// clicked(). Content can go into inside(), which the frame clips.

#include <QList>
#include <QWidget>

#include "widgets/system_colors.h"

namespace tavrel {

class PaintedPanel final : public QWidget {
    Q_OBJECT
public:
    struct Line {
        WidgetColor topLeft;
        WidgetColor bottomRight;
    };
    // Shadow above and left, highlight below and right; and the other way round.
    static Line lowered() { return {SystemColor::BtnShadow, SystemColor::BtnHighlight}; }
    static Line raised() { return {SystemColor::BtnHighlight, SystemColor::BtnShadow}; }

    explicit PaintedPanel(QWidget* parent = nullptr);

    // The fill; the button face at first.
    void setColor(const WidgetColor& color);
    void setFrame(const QList<Line>& lines);
    int frameWidth() const { return static_cast<int>(m_lines.size()); }

    // The widget that holds content inside the frame, made when first asked for.
    QWidget* inside();

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void placeInside();

    WidgetColor m_color = SystemColor::BtnFace;
    QList<Line> m_lines;
    QWidget* m_inside = nullptr;
};

}  // namespace tavrel
