#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>

#include <memory>
#include <vector>

/// The processes a test starts. clear() (and destruction) kills and reaps
/// whatever still runs, so no test leaves a child behind for the next one.
class ChildProcesses
{
public:
    ~ChildProcesses() { clear(); }

    QProcess *start(const QString &program, const QStringList &arguments, const QString &workingDirectory = QString())
    {
        QProcess *process = prepare();
        if (!workingDirectory.isEmpty())
            process->setWorkingDirectory(workingDirectory);
        process->start(program, arguments);
        process->waitForStarted();
        return process;
    }

    /// A program called \a name, run from \a folder, that does nothing for
    /// ten minutes: another install of the same program, for code that must
    /// count only the copy of its own folder. Null when it did not start.
    QProcess *startStranger(const QString &folder, const QString &name)
    {
        const QString program = QDir(folder).filePath(name);
        if (!QFile::copy(QStringLiteral("/bin/sleep"), program))
            return nullptr;
        QProcess *process = start(program, {QStringLiteral("600")});
        return process->state() == QProcess::Running ? process : nullptr;
    }

    /// A process for the caller to set up and start.
    QProcess *prepare()
    {
        m_processes.push_back(std::make_unique<QProcess>());
        return m_processes.back().get();
    }

    void clear()
    {
        for (const auto &process : m_processes) {
            process->kill();
            process->waitForFinished();
        }
        m_processes.clear();
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_processes;
};
