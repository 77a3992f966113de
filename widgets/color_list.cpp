#include "widgets/color_list.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QItemSelectionModel>
#include <QListView>
#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include "widgets/accessibility.h"

namespace tavrel {

namespace {

class ColorItemDelegate final : public QStyledItemDelegate {
public:
    explicit ColorItemDelegate(ColorList* list) : QStyledItemDelegate(list), m_list(list) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // Paints the whole item without calling the base class, so the row's look depends on
        // paintItem() alone.
        m_list->paintItem(*painter, option.rect, index.row(), option.palette,
                          (option.state & QStyle::State_Selected) != 0);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // The base width covers the text, and kCaptionLeft adds the space before it that the
        // swatch takes.
        return {QStyledItemDelegate::sizeHint(option, index).width() + ColorList::kCaptionLeft,
                ColorList::kItemHeight};
    }

private:
    ColorList* m_list;
};

}  // namespace

ColorList::ColorList(const QList<Entry>& entries, QWidget* parent)
    : QComboBox(parent), m_entries(entries) {
    installAccessibleInterfaces();
    setEditable(false);
    // A list view of its own, whose items assistive technology sees as the colours they
    // are, each chosen by its press (see accessibility.cpp).
    auto* list = new QListView;
    list->setProperty(kColorListViewProperty, true);
    setView(list);
    setItemDelegate(new ColorItemDelegate(this));
    for (const Entry& entry : m_entries) {
        addItem(entry.caption);
    }
    // A choice by the user, by mouse or keyboard; programmatic selection does not emit it.
    connect(this, &QComboBox::activated, this, &ColorList::userChose);
    // The list (closed or open) holds the current colour selected, so assistive technology
    // finds it there as a sighted user finds it in the box.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        QItemSelectionModel* selection = view()->selectionModel();
        if (index < 0) {
            selection->clear();
        } else {
            selection->setCurrentIndex(model()->index(index, modelColumn()),
                                       QItemSelectionModel::ClearAndSelect);
        }
        // Told to assistive technology as a change of value, which its bridge announces.
        QAccessibleValueChangeEvent event(this, currentText());
        QAccessible::updateAccessibility(&event);
    });
    setItemIndex(0);
}

void ColorList::setColor(const WidgetColor& color) {
    // The value is stored before the search and kept even when nothing matches; the row then
    // becomes -1 and the closed box shows no item. If two entries share a colour, the first is
    // selected.
    m_value = color;
    int found = -1;
    for (int i = 0; i < m_entries.size(); ++i) {
        if (WidgetColor(m_entries.at(i).color) == color) {
            found = i;
            break;
        }
    }
    setCurrentIndex(found);
}

void ColorList::setItemIndex(int index) {
    if (index < 0 || index >= count()) {
        // An index out of range deselects but leaves m_value as it was.
        setCurrentIndex(-1);
        return;
    }
    m_value = m_entries.at(index).color;
    setCurrentIndex(index);
}

// QComboBox also emits activated when the user picks the row that is already current, so changed()
// does not prove that the colour differs. The value is stored first, so that receivers find the
// new one.
void ColorList::userChose(int index) {
    if (index < 0 || index >= count()) {
        return;
    }
    m_value = m_entries.at(index).color;
    emit changed();
}

void ColorList::paintItem(QPainter& painter, const QRect& rect, int index, const QPalette& palette,
                          bool selected) const {
    // Row -1, meaning no current item, ends here, so the caller needs no test of its own.
    if (index < 0 || index >= m_entries.size()) {
        return;
    }
    const Entry& entry = m_entries.at(index);
    painter.save();
    painter.fillRect(rect, palette.color(selected ? QPalette::Highlight : QPalette::Base));
    const QRect swatch(rect.left() + kSwatchInset, rect.top() + kSwatchInset, kSwatchWidth,
                       rect.height() - 2 * kSwatchInset);
    painter.fillRect(swatch, entry.color);
    painter.setPen(QColor(0, 0, 0));
    painter.setBrush(Qt::NoBrush);
    // A one pixel pen draws an outline one pixel wider and higher than its rectangle, so the
    // rectangle is shrunk to keep the border on the swatch's own edge pixels.
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    painter.setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QRect caption(rect.left() + kCaptionLeft, rect.top(), rect.width() - kCaptionLeft,
                        rect.height());
    painter.drawText(caption, static_cast<int>(Qt::AlignLeft | Qt::AlignVCenter), entry.caption);
    painter.restore();
}

// The closed box: the style's frame and arrow, with the current item drawn in its field.
void ColorList::paintEvent(QPaintEvent* /*event*/) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Text and icon are blanked so that a style has none to draw beneath the item painted below.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // Centres a strip of kItemHeight in the field. When the field is 4 pixels lower than that, the
    // strip starts 2 pixels above it. Keyboard focus is shown by passing it as the selected state,
    // which gives the highlight colours.
    const int top = field.top() + (field.height() - kItemHeight) / 2;
    paintItem(painter, QRect(field.left(), top, field.width(), kItemHeight), currentIndex(),
              palette(), hasFocus());
}

}  // namespace tavrel
