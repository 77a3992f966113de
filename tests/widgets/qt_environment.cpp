// One QApplication for the whole widget test run, on the offscreen platform.

#include <cstdlib>
#include <memory>

#include <QApplication>

#include <gtest/gtest.h>

namespace {

class QtEnvironment final : public ::testing::Environment {
public:
    void SetUp() override {
        // A platform already set in the environment wins. The variable must be in place before
        // QApplication is constructed, which is when Qt picks its platform plugin.
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        m_app = std::make_unique<QApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_app.reset(); }

private:
    // QApplication holds on to argc and argv, so both are members declared before m_app and
    // outlive it.
    int m_argc = 1;
    char m_name[16] = "widgets_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
};

[[maybe_unused]] ::testing::Environment* const g_qtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace
