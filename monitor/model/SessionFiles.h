#pragma once

// The files a session keeps, and the keys each holds, in one place. Keys
// stand in the files' general section.

#include <QString>
#include <QVariant>

/// A key of a settings file: its name, and what a missing key reads as.
struct SettingKey
{
    QString name;
    QVariant fallback;
};

/// config.ini, in the data folder.
namespace ConfigFile {
inline const QString name = QStringLiteral("config.ini");
/// string: the login of the last signed-in user, or empty.
inline const SettingKey lastLogin{QStringLiteral("lastLogin"), QString()};
} // namespace ConfigFile

/// session.ini, in the user folder; read only when the file exists.
namespace SessionFile {
inline const QString name = QStringLiteral("session.ini");
/// string, in plain text: the file is owner-only.
inline const SettingKey password{QStringLiteral("password"), QString()};
inline const SettingKey logged{QStringLiteral("logged"), false};
inline const SettingKey active{QStringLiteral("active"), false};
inline const SettingKey teamID{QStringLiteral("teamID"), QString()};
inline const SettingKey taskID{QStringLiteral("taskID"), QString()};
inline const SettingKey isOnline{QStringLiteral("isOnline"), true};
/// date, "Thu Dec 10 2026" (English names); unreadable: not today.
inline const SettingKey worktimeDate{QStringLiteral("worktimeDate"), QString()};
/// time, "HH:mm:ss"; unreadable: the time stays as it was.
inline const SettingKey todayWorktime{QStringLiteral("todayWorktime"), QString()};
inline const SettingKey todayActivetime{QStringLiteral("todayActivetime"), QString()};
/// map: task id -> time.
inline const SettingKey task2activeTimeMap{QStringLiteral("task2activeTimeMap"), QVariantMap()};
} // namespace SessionFile

/// The caches of the user folder, one record per key; each is rewritten
/// whole when it changed.
namespace CacheFiles {
/// team id -> team name (string)
inline const QString teams = QStringLiteral("teams.ini");
/// team id -> QList<Task>
inline const QString tasks = QStringLiteral("tasks.ini");
/// task id -> TaskInfo
inline const QString taskInfo = QStringLiteral("taskInfo.ini");

/// The record type every value of \a fileName holds; empty for plain values.
inline QByteArray recordType(const QString &fileName)
{
    if (fileName == tasks)
        return QByteArrayLiteral("QList<Task>");
    if (fileName == taskInfo)
        return QByteArrayLiteral("TaskInfo");
    return QByteArray();
}
} // namespace CacheFiles
