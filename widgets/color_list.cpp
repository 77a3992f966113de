#include "widgets/color_list.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QStylePainter>

#include "widgets/accessibility.h"
#include "widgets/system_colors.h"

namespace tavrel {

namespace {

class ColorItemDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        ColorList::paintItem(*painter, option.rect, index.row(), option.palette,
                             (option.state & QStyle::State_Selected) != 0);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width() + ColorList::kCaptionLeft,
                ColorList::kItemHeight};
    }
};

}  // namespace

ColorList::ColorList(QWidget* parent) : QComboBox(parent) {
    installAccessibleInterfaces();
    setEditable(false);
    setItemDelegate(new ColorItemDelegate(this));
    for (const Entry& entry : entries()) {
        addItem(QString::fromLatin1(entry.caption));
    }
    // A choice by the user, by mouse or keyboard; programmatic selection does not emit it.
    connect(this, &QComboBox::activated, this, &ColorList::userChose);
    setCurrentIndex(0);
    m_value = entries().front().value;
}

void ColorList::setColorValue(ColorValue value) {
    m_value = value;
    int found = -1;
    for (int i = 0; i < static_cast<int>(entries().size()); ++i) {
        if (entries().at(static_cast<std::size_t>(i)).value == value) {
            found = i;
            break;
        }
    }
    setCurrentIndex(found);
}

void ColorList::setItemIndex(int index) {
    if (index < 0 || index >= count()) {
        setCurrentIndex(-1);
        return;
    }
    m_value = entries().at(static_cast<std::size_t>(index)).value;
    setCurrentIndex(index);
}

void ColorList::userChose(int index) {
    if (index < 0 || index >= count()) {
        return;
    }
    m_value = entries().at(static_cast<std::size_t>(index)).value;
    emit changed();
}

void ColorList::paintItem(QPainter& painter, const QRect& rect, int index, const QPalette& palette,
                          bool selected) {
    if (index < 0 || index >= static_cast<int>(entries().size())) {
        return;
    }
    const Entry& entry = entries().at(static_cast<std::size_t>(index));
    painter.save();
    painter.fillRect(rect, palette.color(selected ? QPalette::Highlight : QPalette::Base));
    const QRect swatch(rect.left() + kSwatchInset, rect.top() + kSwatchInset, kSwatchWidth,
                       rect.height() - 2 * kSwatchInset);
    painter.fillRect(swatch, resolveColor(entry.value, palette));
    painter.setPen(QColor(0, 0, 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    painter.setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect caption(rect.left() + kCaptionLeft, rect.top(), rect.width() - kCaptionLeft,
                        rect.height());
    painter.drawText(caption, static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter),
                     QString::fromLatin1(entry.caption));
    painter.restore();
}

// The closed box: the style's frame and arrow, with the current item drawn in its field.
void ColorList::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    const int top = field.top() + (field.height() - kItemHeight) / 2;
    paintItem(painter, QRect(field.left(), top, field.width(), kItemHeight), currentIndex(),
              palette(), hasFocus());
}

}  // namespace tavrel
