#pragma once
// A caption drawn raised, heavily raised or flat, that sizes itself to its text keeping
// its left and top edges, can fill its rectangle with its background colour, and draws
// embossed grey when disabled.

#include <QString>
#include <QWidget>

#include "widgets/system_colors.h"

namespace tavrel {

class Label3D final : public QWidget {
    Q_OBJECT

public:
    enum class Style {
        Raised,       // a button-highlight copy one pixel up-left, then the text
        RaisedHeavy,  // a button-shadow copy one pixel down-right, the highlight copy, the text
        Flat,         // the text alone
    };

    explicit Label3D(QWidget* parent = nullptr);
    explicit Label3D(const QString& text, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);

    Style style() const { return m_style; }
    void setStyle(Style style);

    // Starts as the window text.
    WidgetColor textColor() const { return m_textColor; }
    void setTextColor(const WidgetColor& color);

    // Used only in opaque mode; starts as the button face.
    WidgetColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const WidgetColor& color);

    // Opaque: the label fills its rectangle with its background colour before the text.
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque);

    // Auto-size (on by default): the label takes the size of its text, keeping its left
    // and top edges. Off: it keeps its size and places the text by its alignment.
    bool autoSize() const { return m_autoSize; }
    void setAutoSize(bool autoSize);

    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);

    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool wordWrap);

    // The widest the label may be, 0 for no limit: a one-line text wider than that is
    // drawn condensed to fit, at the same height, so no character is hidden beyond it.
    int fitWidth() const { return m_fitWidth; }
    void setFitWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clicked();
    // The text was changed from code.
    void textChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QMargins depthMargins() const;
    // The text's own width at the font's natural spacing.
    int naturalTextWidth() const;
    int textFlags() const;
    void fitToText();

    QString m_text;
    Style m_style = Style::Raised;
    WidgetColor m_textColor = SystemColor::WindowText;
    WidgetColor m_backgroundColor = SystemColor::BtnFace;
    bool m_opaque = false;
    bool m_autoSize = true;
    bool m_wordWrap = false;
    int m_fitWidth = 0;
    bool m_pressed = false;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignTop;
};

}  // namespace tavrel
