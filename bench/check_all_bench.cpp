// tavrel_bench: times one Check All in the real main window.
//
//   tavrel_bench --store FILE [--location-timeout SECONDS] [--repeat N]
//                [--store-only | --use-store] PATH1 ... PATH10
//
// Writes a fresh settings store with the ten locations given (each visible, the three
// files "\pstudent.dbf", "\student.dbf" and "\cstatus.dbf" switched on), shows the main
// window, lets it start up, then presses Check All and waits until the check has ended.
// A 10 ms timer on the user-interface thread measures how long the thread was kept from
// its events. Prints to standard output:
//   row slot=N changed_ms=T texts=A|B|C      the last time a date cell of the row changed
//   result wall_ms=W max_gap_ms=G ticks=K dates=D unreachable=U cannot=C other=O reports=R
// for the first Check All, then, with --repeat, the same Check All N times in all:
//   run n=I wall_ms=W dates=D unreachable=U cannot=C other=O
// then "first_paint_ms=T" (from the start of main() to the window's first paint event) and
// last "prober pid=P" (the helper process that made the calls; 0 when there is none),
// and ends at once, without waiting for anything the check may have left behind. With
// --store-only it writes the store and ends (for runs of tavrel-check on it, or for a
// timed run after it); with --use-store it uses the store as it is, so that the first paint
// counts the window's own start-up and not the writing of the store.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include "app/application.h"
#include "app/environment.h"
#include "app/location_row.h"
#include "app/main_window.h"
#include "check/row_check.h"
#include "check/slots.h"
#include "platform/sqlite/sqlite_registry.h"
#include "platform/system.h"
#include "prober/prober_file_system.h"
#include "settings/setting_values.h"
#include "settings/settings_store.h"
#include "widgets/label3d.h"

namespace {

// Notes when the window is first painted.
class FirstPaint final : public QObject {
public:
    explicit FirstPaint(const QElapsedTimer& since) : m_since(since) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && ms < 0) {
            ms = double(m_since.nsecsElapsed()) / 1e6;
        }
        return QObject::eventFilter(watched, event);
    }
    double ms = -1;

private:
    const QElapsedTimer& m_since;
};

using tavrel::kFileSlotCount;
using tavrel::kLocationSlotCount;

// Reports go to standard error; nothing ever waits for a click.
class PrintingPresenter final : public tavrel::MessagePresenter {
public:
    void showErrorReport(const QString& title, const QString& text) override {
        ++count;
        std::fprintf(stderr, "report: %s: %s\n", qPrintable(title), qPrintable(text));
    }
    void showLaunchError(const QString& text) override {
        ++count;
        std::fprintf(stderr, "launch error: %s\n", qPrintable(text));
    }
    int count = 0;
};

struct Arguments {
    std::string store;
    int locationTimeout = 0;  // 0: not written
    int repeat = 1;
    bool storeOnly = false;
    bool useStore = false;
    std::vector<std::string> paths;
};

[[noreturn]] void usage() {
    std::fprintf(stderr,
                 "usage: tavrel_bench --store FILE [--location-timeout SECONDS] [--repeat N] "
                 "[--store-only | --use-store] PATH1 ... PATH10\n");
    std::exit(2);
}

Arguments parse(int argc, char** argv) {
    Arguments args;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--store" && i + 1 < argc) {
            args.store = argv[++i];
        } else if (arg == "--location-timeout" && i + 1 < argc) {
            args.locationTimeout = std::atoi(argv[++i]);
        } else if (arg == "--repeat" && i + 1 < argc) {
            args.repeat = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--store-only") {
            args.storeOnly = true;
        } else if (arg == "--use-store") {
            args.useStore = true;
        } else if (!arg.empty() && arg[0] == '-') {
            usage();
        } else {
            args.paths.push_back(arg);
        }
    }
    if (args.store.empty() || args.paths.size() != kLocationSlotCount) {
        usage();
    }
    return args;
}

void writeSettings(tavrel::SettingsStore& store, const Arguments& args) {
    tavrel::SettingsKey key = store.open();
    // Everything a started window reads, as on a first start; "Launched" is among them,
    // so the start-up counts up instead of writing the defaults over the locations.
    key.writeStartupDefaults();
    tavrel::Setting::kBuild.write(key, 1);
    for (int slot = 1; slot <= kLocationSlotCount; ++slot) {
        tavrel::Setting::locationPath(slot).write(key,
                                                  args.paths[static_cast<std::size_t>(slot - 1)]);
    }
    if (args.locationTimeout > 0) {
        tavrel::Setting::kLocationTimeout.write(key, args.locationTimeout);
    }
}

using RowTexts = std::array<QString, kFileSlotCount>;

RowTexts dateTexts(const tavrel::TForm1& window, int slot) {
    RowTexts texts;
    for (int f = 1; f <= kFileSlotCount; ++f) {
        texts[static_cast<std::size_t>(f - 1)] = window.row(slot)->dateCell(f)->text();
    }
    return texts;
}

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer sinceStart;
    sinceStart.start();
    const Arguments args = parse(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    tavrel::TavrelApplication app(argc, argv);
    PrintingPresenter presenter;
    tavrel::EventGuard guard(presenter);
    app.setEventGuard(&guard);

    tavrel::SqliteRegistry registry(args.store);
    tavrel::SettingsStore store(registry);
    if (!args.useStore) {
        writeSettings(store, args);
    }
    if (args.storeOnly) {
        return 0;
    }
    // As the program does: every call on a location through the prober.
    auto proberFileSystem = std::make_unique<tavrel::prober::ProberFileSystem>(
        tavrel::prober::installedProberProgram(), tavrel::OpenMode::ReadWrite);
    auto* prober = proberFileSystem.get();
    const std::unique_ptr<tavrel::FileSystem> fileSystem = std::move(proberFileSystem);
    const auto clock = tavrel::makeSystemClock();
    const auto locale = tavrel::makeSystemLocaleFormat();
    tavrel::ProbePool probePool(tavrel::kProbesPerCheckAll);
    tavrel::Environment env{store, *fileSystem, *clock, *locale, presenter, guard, probePool};

    tavrel::TForm1 window(env);
    FirstPaint firstPaint(sinceStart);
    window.installEventFilter(&firstPaint);
    window.show();
    window.activateWindow();
    QElapsedTimer startUp;
    startUp.start();
    while (!window.hasActivated() && startUp.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    if (!window.hasActivated()) {
        std::fprintf(stderr, "the main window was never activated\n");
        return 1;
    }
    // Lets the start-up's painting settle before the clock starts.
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 200) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    for (int run = 1; run <= args.repeat; ++run) {
        std::array<RowTexts, kLocationSlotCount> lastTexts;
        std::array<qint64, kLocationSlotCount> changedNs{};
        for (int slot = 1; slot <= kLocationSlotCount; ++slot) {
            lastTexts[static_cast<std::size_t>(slot - 1)] = dateTexts(window, slot);
        }

        QElapsedTimer clockNs;
        qint64 lastTickNs = 0;
        qint64 maxGapNs = 0;
        long ticks = 0;
        // Notes the time each row's date cells last changed, at the timer's resolution.
        const auto watchRows = [&](qint64 now) {
            for (int slot = 1; slot <= kLocationSlotCount; ++slot) {
                const auto i = static_cast<std::size_t>(slot - 1);
                RowTexts texts = dateTexts(window, slot);
                if (texts != lastTexts[i]) {
                    lastTexts[i] = std::move(texts);
                    changedNs[i] = now;
                }
            }
        };
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(10);
        QObject::connect(&tick, &QTimer::timeout, &window, [&] {
            const qint64 now = clockNs.nsecsElapsed();
            maxGapNs = std::max(maxGapNs, now - lastTickNs);
            lastTickNs = now;
            ++ticks;
            watchRows(now);
        });

        clockNs.start();
        tick.start();
        window.CheckAllBtnClick();
        // Whatever the click posted runs now; a check still running is waited for.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        while (window.isChecking()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        const qint64 wallNs = clockNs.nsecsElapsed();
        tick.stop();
        maxGapNs = std::max(maxGapNs, wallNs - lastTickNs);
        watchRows(wallNs);

        int dates = 0, unreachable = 0, cannot = 0, other = 0;
        for (int slot = 1; slot <= kLocationSlotCount; ++slot) {
            const auto i = static_cast<std::size_t>(slot - 1);
            QStringList shown;
            for (const QString& text : lastTexts[i]) {
                shown << text;
                if (text == QLatin1String(tavrel::kUnreachable)) {
                    ++unreachable;
                } else if (text == QLatin1String(tavrel::kCannotAccessFile)) {
                    ++cannot;
                } else if (text.isEmpty() || text == QLatin1String("???") ||
                           text.startsWith(QLatin1String("Searching"))) {
                    ++other;
                } else {
                    ++dates;
                }
            }
            if (run == 1) {
                std::printf("row slot=%d changed_ms=%.1f texts=%s\n", slot,
                            double(changedNs[i]) / 1e6, qPrintable(shown.join(QLatin1Char('|'))));
            }
        }
        if (run == 1) {
            std::printf(
                "result wall_ms=%.3f max_gap_ms=%.3f ticks=%ld dates=%d unreachable=%d cannot=%d "
                "other=%d reports=%d\n",
                double(wallNs) / 1e6, double(maxGapNs) / 1e6, ticks, dates, unreachable, cannot,
                other, presenter.count);
        }
        std::printf("run n=%d wall_ms=%.3f dates=%d unreachable=%d cannot=%d other=%d\n", run,
                    double(wallNs) / 1e6, dates, unreachable, cannot, other);
        std::fflush(stdout);
    }
    std::printf("first_paint_ms=%.1f\n", firstPaint.ms);
    std::printf("prober pid=%ld\n", prober->proberProcessId().value_or(0));
    std::fflush(stdout);
    std::fflush(stderr);
    // A probe abandoned at its deadline may still be inside the file system; nothing
    // waits for it.
    std::_Exit(0);
}
