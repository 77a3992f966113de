#pragma once
// A drop-down list (no free text) of the sixteen list colours, each item drawn as a
// swatch and its caption. A choice by the user sets colorValue() first and then emits
// changed(); selecting from code emits nothing.

#include <array>

#include <QComboBox>

#include "settings/color_names.h"

#include "check/slots.h"

namespace tavrel {

class ColorList final : public QComboBox {
    Q_OBJECT

public:
    using Entry = NamedColor;
    static constexpr int kItemHeight = 16;
    static constexpr int kSwatchInset = 2;
    static constexpr int kSwatchWidth = 22;
    static constexpr int kCaptionLeft = 28;

    // The list colours in list order, "Black" at position 0 to "White" at 15.
    static const std::array<Entry, 16>& entries() { return ColorNameTable(); }

    explicit ColorList(QWidget* parent = nullptr);

    // The colour of the position last chosen or set.
    ColorValue colorValue() const { return m_value; }
    // From code, emit nothing. A value not in the list leaves no position selected.
    void setColorValue(ColorValue value);
    int itemIndex() const { return currentIndex(); }
    void setItemIndex(int index);

    // Draws one item (swatch and caption) into rect; shared by the list and the closed box.
    static void paintItem(QPainter& painter, const QRect& rect, int index, const QPalette& palette,
                          bool selected);

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void userChose(int index);

    ColorValue m_value = 0;
};

}  // namespace tavrel
