#pragma once
// A check box drawn from three pictures (unchecked, checked, grayed) at its left edge.
// A click toggles the box first and then emits clicked(); setting the state from code
// emits no click. Space toggles it when it has the focus.

#include <QAbstractButton>
#include <QImage>

namespace tavrel {

class GlyphCheckBox final : public QAbstractButton {
    Q_OBJECT

public:
    enum class State { Unchecked, Checked, Grayed };

    static constexpr int kGlyphWidth = 19;
    static constexpr int kGlyphHeight = 14;
    // The width the program's switches use: the right three columns of the glyph fall
    // outside it, and so does the caption.
    static constexpr int kNarrowWidth = 16;

    explicit GlyphCheckBox(QWidget* parent = nullptr);

    State state() const { return m_state; }
    // Changes the picture only; emits neither clicked() nor toggled-by-user signals.
    void setState(State state);

    // When grayed is allowed, a click goes unchecked -> grayed -> checked -> unchecked.
    bool allowGrayed() const { return m_allowGrayed; }
    void setAllowGrayed(bool allow) { m_allowGrayed = allow; }

    // The three pictures, 19 x 14 logical pixels at the given device pixel ratio, drawn on
    // olive (128, 128, 0) as their transparent colour.
    static QImage glyph(State state, qreal devicePixelRatio = 1.0);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override;
    void checkStateSet() override;
    bool hitButton(const QPoint& pos) const override;
    void changeEvent(QEvent* event) override;

private:
    // Tells assistive technology that the checked or mixed state changed.
    void announceState();
    static const QImage& drawnGlyph(State state, qreal devicePixelRatio);
    QRect glyphRect() const;
    QRect captionRect() const;

    State m_state = State::Unchecked;
    bool m_allowGrayed = false;
};

}  // namespace tavrel
