#pragma once

#include <QString>
#include <QStringList>

/// What the monitor's command line asks for, read before the application
/// object exists: the commands need no display.
///
/// A command is honoured as the first argument only ("x --clean" starts the
/// program as usual). Any other argument that looks like an option must be
/// one of the toolkit's own ("-platform offscreen", "-style=fusion"); other
/// words are left alone.
class CommandLine
{
public:
    enum class Action
    {
        Start,   ///< the program's normal start
        Clean,   ///< "--clean": delete the data folder and end
        Help,    ///< "--help", "-h": print the usage and end
        Version, ///< "--version": print the name and version and end
        Unknown  ///< an option nobody knows: print the usage and end with 2
    };

    /// Reads \a arguments, the program's name first.
    static CommandLine parse(const QStringList &arguments);

    Action action() const { return m_action; }
    /// The option that made the action Unknown.
    QString unknownOption() const { return m_unknownOption; }

    /// The usage text, lines ended by line feeds; \a program is the name the
    /// program was started as.
    static QString usage(const QString &program);

private:
    Action m_action = Action::Start;
    QString m_unknownOption;
};
