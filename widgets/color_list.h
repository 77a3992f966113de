#pragma once
// A drop-down list (no free text) of the colours its owner gives, each item drawn as a
// swatch and its caption. A choice by the user sets color() first and then emits
// changed(); selecting from code emits nothing.

#include <QComboBox>
#include <QList>
#include <QString>

#include "widgets/system_colors.h"

namespace tavrel {

class ColorList final : public QComboBox {
    Q_OBJECT

public:
    struct Entry {
        QString caption;  // "Olive"
        QColor color;
    };
    static constexpr int kItemHeight = 16;
    static constexpr int kSwatchInset = 2;
    static constexpr int kSwatchWidth = 22;
    static constexpr int kCaptionLeft = 28;

    // The colours in list order; the first is selected.
    explicit ColorList(const QList<Entry>& entries, QWidget* parent = nullptr);

    const QList<Entry>& entries() const { return m_entries; }

    // The colour of the position last chosen or set.
    WidgetColor color() const { return m_value; }
    // From code, emit nothing. A colour not in the list leaves no position selected.
    void setColor(const WidgetColor& color);
    int itemIndex() const { return currentIndex(); }
    void setItemIndex(int index);

    // Draws one item (swatch and caption) into rect; shared by the list and the closed box.
    void paintItem(QPainter& painter, const QRect& rect, int index, const QPalette& palette,
                   bool selected) const;

signals:
    void changed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void userChose(int index);

    QList<Entry> m_entries;
    WidgetColor m_value;
};

}  // namespace tavrel
