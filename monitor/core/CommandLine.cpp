/*
 * Works out from the argument list what the monitor should do, before any application object
 * exists. parse() first checks the first argument against the program's own commands, and any
 * command there ends parsing at once. Otherwise it walks every argument: words without a dash and
 * command words further on are skipped, and each dash option must name a toolkit option, whose
 * value is stepped over unless it is joined by "=". The first option that matches nothing makes
 * the action Unknown and is kept for the message. usage() builds the help text.
 */
#include "core/CommandLine.h"

#include <QFileInfo>

namespace {

/// The toolkit's own options (its application objects and its X11 back-end
/// take them off the command line), without their leading dash, and whether
/// the next argument is their value.
struct ToolkitOption
{
    const char *name;
    bool takesValue;
};

constexpr ToolkitOption toolkitOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"geometry", true},
    {"qwindowtitle", true},
    {"title", true},
    {"qwindowicon", true},
    {"icon", true},
    {"session", true},
    {"display", true},
    {"name", true},
    {"visual", true},
    {"style", true},
    {"stylesheet", true},
    {"qmljsdebugger", true},
    {"reverse", false},
    {"testability", false},
    {"nograb", false},
    {"dograb", false},
    {"sync", false},
    {"widgetcount", false},
};

/// The toolkit option \a argument names ("-style", "--style", "-style=x");
/// null when it names none.
const ToolkitOption *toolkitOption(const QString &argument)
{
    // One or two leading dashes are dropped, then anything from "=" on: "--style=x" becomes
    // "style=x", then "style". Without "=", indexOf gives -1 and left(-1) keeps the whole name.
    QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    name = name.left(name.indexOf(QLatin1Char('=')));
    for (const ToolkitOption &option : toolkitOptions) {
        if (name == QLatin1String(option.name))
            return &option;
    }
    return nullptr;
}

/// The program's own commands; Start for any other argument.
CommandLine::Action commandOf(const QString &argument)
{
    using Action = CommandLine::Action;
    const struct
    {
        const char *name;
        Action action;
    } commands[] = {
        {"--clean", Action::Clean}, {"--help", Action::Help}, {"-h", Action::Help}, {"--version", Action::Version}};
    for (const auto &command : commands) {
        if (argument == QLatin1String(command.name))
            return command.action;
    }
    return Action::Start;
}

} // namespace

CommandLine CommandLine::parse(const QStringList &arguments)
{
    CommandLine result;
    // With only the program's name, value(1) is an empty string, so the action stays Start.
    result.m_action = commandOf(arguments.value(1));
    if (result.m_action != Action::Start)
        return result;

    for (int i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        // A lone "-" and plain words pass. A command word later on is also skipped, so "prog x
        // --clean" starts as usual.
        if (argument.size() < 2 || !argument.startsWith(QLatin1Char('-')) || commandOf(argument) != Action::Start)
            continue;
        const ToolkitOption *option = toolkitOption(argument);
        if (!option) {
            result.m_action = Action::Unknown;
            result.m_unknownOption = argument;
            return result;
        }
        // "-style fusion" also consumes "fusion", but "-style=fusion" does not. A value-taking
        // option given last simply ends the loop.
        if (option->takesValue && !argument.contains(QLatin1Char('=')))
            ++i;
    }
    return result;
}

QString CommandLine::usage(const QString &program)
{
    // %1 is the program's file name with its folder removed, so "/usr/bin/prog" prints as "prog".
    return QStringLiteral("Usage: %1 [--clean | --help | --version]\n"
                          "\n"
                          "Without an option the monitor starts: it needs a desktop session.\n"
                          "\n"
                          "  --clean    delete the data folder (~/.velmora) with the log, the sessions\n"
                          "             and every record not yet sent, then end\n"
                          "  -h, --help print this text and end\n"
                          "  --version  print the program's name and version and end\n"
                          "\n"
                          "The service's address and a certificate authority to trust besides the\n"
                          "system's are each taken from the first of: the environment variables\n"
                          "VELMORA_SERVICE_URL and VELMORA_CA_FILE; the keys url and ca-file of the\n"
                          "group [service] in the user's ~/.config/velmora-team-monitor/service.conf;\n"
                          "the same in the system's /etc/xdg/velmora-team-monitor/service.conf (the\n"
                          "folders of XDG_CONFIG_HOME and XDG_CONFIG_DIRS); the build's default.\n")
        .arg(QFileInfo(program).fileName());
}
