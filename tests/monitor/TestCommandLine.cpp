/*
 * Checks CommandLine::parse against a table of argument lists, each with the action it must choose
 * and the option it must report as unknown, then checks that the usage text names the program and
 * each command. The rows pin down the rules: a command counts only as the first argument, a
 * toolkit option takes its value with it, and an unknown option is reported even after a word or
 * after the toolkit's options.
 */
#include "core/CommandLine.h"

#include <QTest>

// QTest columns need Action registered as a metatype, or addColumn<Action> and QFETCH cannot
// handle it.
Q_DECLARE_METATYPE(CommandLine::Action)

// What the monitor makes of its command line, before any display is asked for.
class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void actions_data()
    {
        using Action = CommandLine::Action;
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<Action>("action");
        QTest::addColumn<QString>("unknown");
        // Each row puts a program path in front as the first argument, so parse sees the list as
        // main receives it; unknown defaults to empty for rows that report nothing.
        const auto row = [](const char *name, const QStringList &arguments, Action action,
                            const QString &unknown = QString()) {
            QTest::newRow(name) << (QStringList{QStringLiteral("/opt/x/TALV")} + arguments) << action << unknown;
        };
        row("nothing starts the program", {}, Action::Start);
        row("--clean", {"--clean"}, Action::Clean);
        row("--clean with more after it", {"--clean", "--bogus"}, Action::Clean);
        row("--help", {"--help"}, Action::Help);
        row("-h", {"-h"}, Action::Help);
        row("--version", {"--version"}, Action::Version);
        row("a command after a word is left alone", {"x", "--clean"}, Action::Start);
        // "--help" comes after a toolkit option and its value, so it is no longer the first
        // argument and starts the program.
        row("a command after another is left alone", {"-platform", "xcb", "--help"}, Action::Start);
        row("a word starts the program", {"x"}, Action::Start);
        row("a lone dash is a word", {"-"}, Action::Start);
        row("a command in other letters is unknown", {"--Clean"}, Action::Unknown, "--Clean");
        row("an unknown option", {"--bogus"}, Action::Unknown, "--bogus");
        row("an unknown short option", {"-x"}, Action::Unknown, "-x");
        row("an unknown option after a word", {"x", "--clean-not"}, Action::Unknown, "--clean-not");
        row("the toolkit's options with their values", {"-platform", "offscreen", "-style", "fusion", "-reverse"},
            Action::Start);
        row("the toolkit's options with two dashes and =", {"--platform=xcb", "-style=fusion", "--display", ":1"},
            Action::Start);
        // Here "-x" is the value of -qwindowtitle, so it is consumed with it and not reported as
        // unknown.
        row("a toolkit option's value that looks like an option", {"-qwindowtitle", "-x"}, Action::Start);
        row("an unknown option after the toolkit's", {"-platform", "xcb", "--bogus"}, Action::Unknown, "--bogus");
    }

    void actions()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CommandLine::Action, action);
        QFETCH(QString, unknown);
        const CommandLine command = CommandLine::parse(arguments);
        QCOMPARE(command.action(), action);
        QCOMPARE(command.unknownOption(), unknown);
    }

    void usageNamesTheProgramAndEveryCommand()
    {
        const QString usage = CommandLine::usage(QStringLiteral("/opt/x/TALV"));
        // Only the file name of the path passed in follows "Usage:"; /opt/x/TALV gives "Usage:
        // TALV ".
        QVERIFY(usage.startsWith(QStringLiteral("Usage: TALV ")));
        for (const char *command : {"--clean", "--help", "-h", "--version"})
            QVERIFY2(usage.contains(QLatin1String(command)), command);
    }
};

QTEST_GUILESS_MAIN(TestCommandLine)
#include "TestCommandLine.moc"
