#include "app/command_line.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>

#include "platform/system.h"
#include "settings/settings_store.h"

namespace tavrel {

namespace {

const QString kProgram = QStringLiteral("tavrel");

// The options every Qt program takes, read by the application object itself. They are
// accepted here so that they reach it, and left out of the help.
struct QtOption {
    const char* name;
    // True makes the parser take the next argument as the value; otherwise the xcb in "-platform
    // xcb" would count as a positional argument and be refused.
    bool takesValue;
};
constexpr QtOption kQtOptions[] = {
    {"platform", true},        {"platformpluginpath", true},
    {"platformtheme", true},   {"plugin", true},
    {"qwindowgeometry", true}, {"geometry", true},
    {"qwindowicon", true},     {"icon", true},
    {"qwindowtitle", true},    {"title", true},
    {"display", true},         {"name", true},
    {"style", true},           {"stylesheet", true},
    {"qmljsdebugger", true},   {"reverse", false},
    {"widgetcount", false},    {"nograb", false},
    {"dograb", false},         {"sync", false},
};

QString tryHelp() {
    return QStringLiteral("Try '%1 --help' for more information.\n").arg(kProgram);
}

CommandLine usageError(const QString& problem) {
    CommandLine result;
    result.exitStatus = kExitUsage;
    // Both values go in through one arg() call, so a "%2" quoted from the user's argument inside
    // the problem text is not replaced in turn.
    result.error = QStringLiteral("%1: %2\n").arg(kProgram, problem) + tryHelp();
    return result;
}

}  // namespace

QStringList commandLineArguments(int argc, char** argv) {
    QStringList arguments;
    arguments.reserve(argc);
    for (int i = 0; i < argc; ++i) {
        // The application object decodes its arguments the same way.
        arguments.append(QString::fromLocal8Bit(argv[i]));
    }
    return arguments;
}

CommandLine readCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // Qt's own options are single-dash words (-platform, -style), so every option is read
    // as a long option, with one dash or two.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Shows the modification dates and sizes of the copies of up to three\n"
                       "files kept at up to ten locations."));

    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Shows this help and exits."));
    // -V as the other two programs have it; -v as this one always had it.
    const QCommandLineOption version(
        {QStringLiteral("V"), QStringLiteral("v"), QStringLiteral("version")},
        QStringLiteral("Shows the version and exits."));
#ifdef _WIN32
    const QString settingsHelp = QStringLiteral("Not available on Windows.");
#else
    const QString settingsHelp =
        QStringLiteral("Keeps the settings in the database <file> instead of %1.")
            .arg(QFile::decodeName(systemRegistryFile().string().c_str()));
#endif
    QCommandLineOption settings(QStringLiteral("settings"), settingsHelp, QStringLiteral("file"));
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(settings);
    for (const QtOption& qt : kQtOptions) {
        QCommandLineOption option(QString::fromLatin1(qt.name));
        if (qt.takesValue) {
            option.setValueName(QStringLiteral("value"));
        }
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    if (!parser.parse(arguments)) {
        return usageError(parser.errorText());
    }
    if (!parser.positionalArguments().isEmpty()) {
        return usageError(QStringLiteral("Unexpected argument '%1'.")
                              .arg(parser.positionalArguments().constFirst()));
    }

    CommandLine result;
    if (parser.isSet(help)) {
        result.exitStatus = 0;
        // Qt names the program after the application object's arguments, and none exists
        // yet: the usage line is written here.
        const QString text = parser.helpText();
        result.output =
            QStringLiteral("Usage: %1 [options]").arg(kProgram) + text.mid(text.indexOf(u'\n'));
        result.output += QStringLiteral(
            "\nQt's own options (-platform, -display, -style, -reverse...) and its environment\n"
            "variables (QT_QPA_PLATFORM, QT_SCALE_FACTOR...) work as in every Qt program.\n");
        return result;
    }
    if (parser.isSet(version)) {
        result.exitStatus = 0;
        result.output = QStringLiteral("Tavrel " TAVREL_VERSION "\n");
        return result;
    }
    if (parser.isSet(settings)) {
#ifdef _WIN32
        return usageError(
            QStringLiteral("--settings is not available on Windows, where the settings live in "
                           "the registry under HKEY_LOCAL_MACHINE\\%1.")
                .arg(QString::fromLatin1(kSettingsKeyPath)));
#else
        result.settingsFile = parser.value(settings);
        if (result.settingsFile.isEmpty()) {
            return usageError(QStringLiteral("--settings needs the name of a file."));
        }
#endif
    }
    result.platform = parser.value(QStringLiteral("platform"));
    result.display = parser.value(QStringLiteral("display"));
    return result;
}

}  // namespace tavrel
