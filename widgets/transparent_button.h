#pragma once
// A flat button with no background: a grey picture and no frame at rest, the colour
// picture in a raised frame under the pointer, a sunken frame with the picture moved one
// pixel right and down while pressed. clicked() comes on release over the button. Without
// a picture it is an invisible hit area that only shows the frames, and the second click
// of a double click counts as a click of its own.

#include <QAbstractButton>
#include <QImage>

namespace tavrel {

class TransparentButton final : public QAbstractButton {
    Q_OBJECT

public:
    enum class Look { Rest, Hover, Pressed };

    explicit TransparentButton(QWidget* parent = nullptr);

    // The picture is drawn centred; pixels of its bottom-left pixel's colour are transparent.
    void setPicture(const QImage& picture);
    QImage picture() const { return m_picture; }
    bool hasPicture() const { return !m_picture.isNull(); }

    // What the button shows now, from the pointer and the mouse button.
    Look look() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QImage m_picture;
    QImage m_greyPicture;
    bool m_hovered = false;
    bool m_pressing = false;  // the left button went down on this button and is held
};

// A picture button of the windows: named, placed, with its hint and picture, taking no
// focus.
TransparentButton* makePictureButton(QWidget* parent, const QString& name, const QRect& rect,
                                     const QString& hint, const QImage& picture);

}  // namespace tavrel
