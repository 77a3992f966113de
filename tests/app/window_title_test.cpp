// The title bars show the windows' own captions: the application object gives the
// platform no display name, which window systems would append to every title.

#include <QGuiApplication>

#include <gtest/gtest.h>

#include "app/application.h"

namespace tavrel {
namespace {

TEST(WindowTitleTest, NoDisplayNameIsAppendedToTheCaptions) {
    ASSERT_NE(qobject_cast<TavrelApplication*>(QCoreApplication::instance()), nullptr);
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Tavrel"));
    // Unset, the display name follows the application name; once set, it stays pinned and
    // the platform appends it to every caption ("About \u2014 Tavrel").
    QCoreApplication::setApplicationName(QStringLiteral("probe"));
    const QString displayName = QGuiApplication::applicationDisplayName();
    QCoreApplication::setApplicationName(QStringLiteral("Tavrel"));
    EXPECT_EQ(displayName, QStringLiteral("probe"));
}

}  // namespace
}  // namespace tavrel
