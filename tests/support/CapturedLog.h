#pragma once

// Keeps every message the code under test logs, for tests that check log
// lines. Installed for a whole test case; lines() grows until cleared.

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace CapturedLog {

inline QStringList &lines()
{
    static QStringList kept;
    return kept;
}

inline void keep(QtMsgType, const QMessageLogContext &, const QString &message)
{
    lines() << message;
}

inline void install()
{
    qInstallMessageHandler(keep);
}

inline void uninstall()
{
    qInstallMessageHandler(nullptr);
}

} // namespace CapturedLog
