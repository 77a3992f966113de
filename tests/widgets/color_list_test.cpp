/*
 * Checks how a drop-down list of colours keeps its position and its colour in step, when it
 * reports a change and how it paints an item. Choices made in code stay silent, while those made
 * by key or mouse emit a signal. The handlers read the colour back from the list instead of taking
 * it from the signal, which shows that the new value is in place before listeners run.
 */
#include "widgets/color_list.h"

#include <vector>

#include <QAbstractItemView>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "colors/stored_color.h"

namespace tavrel {
namespace {

TEST(ColorList, HoldsTheSixteenColoursInListOrder) {
    ColorList list(colorListEntries());
    ASSERT_EQ(list.count(), 16);
    const struct {
        int position;
        const char* caption;
        ColorValue value;
    } cases[] = {{0, "Black", 0x00000000},  {1, "Maroon", 0x00000080}, {3, "Olive", 0x00008080},
                 {8, "Silver", 0x00C0C0C0}, {9, "Red", 0x000000FF},    {12, "Blue", 0x00FF0000},
                 {15, "White", 0x00FFFFFF}};
    for (const auto& c : cases) {
        EXPECT_EQ(list.itemText(c.position), QLatin1String(c.caption));
        list.setItemIndex(c.position);
        EXPECT_EQ(storedColor(list.color()), c.value) << c.caption;
    }
    EXPECT_FALSE(list.isEditable());
}

TEST(ColorList, SelectingFromCodeEmitsNothing) {
    ColorList list(colorListEntries());
    QSignalSpy changes(&list, &ColorList::changed);
    list.setItemIndex(9);
    list.setColor(widgetColor(0x00FF0000));
    // Setting a colour that the list contains also moves the position, here from 9 to Blue at 12.
    EXPECT_EQ(list.itemIndex(), 12);
    EXPECT_EQ(storedColor(list.color()), 0x00FF0000u);
    EXPECT_EQ(changes.count(), 0);
}

TEST(ColorList, AValueOutsideTheListSelectsNoPosition) {
    ColorList list(colorListEntries());
    list.setColor(widgetColor(0x8000000F));
    EXPECT_EQ(list.itemIndex(), -1);
    // The value is kept although no position shows it, so a colour from outside the list is not
    // lost.
    EXPECT_EQ(storedColor(list.color()), 0x8000000Fu);
}

TEST(ColorList, KeyboardChoiceSetsTheValueBeforeEmitting) {
    ColorList list(colorListEntries());
    list.setItemIndex(3);
    std::vector<ColorValue> seen;
    QObject::connect(&list, &ColorList::changed, &list,
                     [&] { seen.push_back(storedColor(list.color())); });
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Up);
    // The keys go from position 3 to 4, 5 and back to 4, with one signal for each step. A signal
    // sent too early would put the value of position 3 first.
    EXPECT_EQ(seen, (std::vector<ColorValue>{0x00800000, 0x00800080, 0x00800000}));
    EXPECT_EQ(list.itemIndex(), 4);
}

TEST(ColorList, MouseChoiceInTheOpenListSetsTheValueBeforeEmitting) {
    QWidget window;
    auto* list = new ColorList(colorListEntries(), &window);
    list->setGeometry(10, 10, 164, 22);
    window.resize(300, 400);
    window.show();
    list->setItemIndex(3);
    std::vector<ColorValue> seen;
    QObject::connect(list, &ColorList::changed, list,
                     [&] { seen.push_back(storedColor(list->color())); });

    list->showPopup();
    QAbstractItemView* view = list->view();
    // The open list is a window of its own and must be on screen before its item rectangles can be
    // used for a click.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    const QRect item = view->visualRect(view->model()->index(9, 0));
    ASSERT_EQ(item.height(), ColorList::kItemHeight);
    // Sent to the viewport because visualRect gives viewport coordinates.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());

    // The choice may arrive only after further events, so the test waits for the signal instead of
    // expecting it at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !seen.empty(); }, 2000));
    EXPECT_EQ(seen, (std::vector<ColorValue>{0x000000FF}));
    EXPECT_EQ(list->itemIndex(), 9);
}

TEST(ColorList, ItemIsASwatchInsetTwoOutlinedBlackThenTheCaption) {
    QImage image(164, 16, QImage::Format_ARGB32);
    // White all over, so a pixel that is still white was not touched by the swatch. The swatch
    // covers x 2 to 23 and y 2 to 13, which is 22 by 12 in an item 16 high.
    image.fill(Qt::white);
    QPainter painter(&image);
    QPalette pal;
    pal.setColor(QPalette::Base, Qt::white);
    ColorList(colorListEntries()).paintItem(painter, image.rect(), 9, pal, false);  // Red
    painter.end();
    EXPECT_EQ(QColor(image.pixel(1, 8)), QColor(Qt::white));    // inset 2 from the left
    EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(0, 0, 0));      // outline corner
    EXPECT_EQ(QColor(image.pixel(23, 13)), QColor(0, 0, 0));    // 22 wide, inset 2 from bottom
    EXPECT_EQ(QColor(image.pixel(12, 8)), QColor(255, 0, 0));   // filled with the colour
    EXPECT_EQ(QColor(image.pixel(12, 14)), QColor(Qt::white));  // below the swatch
    EXPECT_EQ(QColor(image.pixel(25, 8)), QColor(Qt::white));   // gap before the caption
}

}  // namespace
}  // namespace tavrel
