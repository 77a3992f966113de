#pragma once
// The common frame of the two information windows: a sizeable window on the button face
// whose fixed-size content scrolls when the window is made smaller than it. It has no
// cancel button, so Escape does not close it; every way of closing just closes it.

#include <QDialog>

class QScrollArea;

namespace tavrel {
class Label3D;
}

namespace tavrel {

class InfoWindow : public QDialog {
    Q_OBJECT

public:
    // Does nothing: the window closes only by its close button or its frame.
    void reject() override;

protected:
    // outerSize is the window with its frame; the content takes the client area it leaves.
    InfoWindow(QSize outerSize, QWidget* parent);

    // The parent of every element; positions are relative to it.
    QWidget* content() const { return m_content; }

    // The window's title caption: navy "Arial Black" 24 pixels, heavily raised, as wide as
    // its text and 33 high, at its top-left corner; the caller may move it.
    Label3D* addTitle(const QString& text, QPoint topLeft);

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QScrollArea* m_scrollArea = nullptr;
    QWidget* m_content = nullptr;
};

}  // namespace tavrel
