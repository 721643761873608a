#pragma once

// A temporary data folder, for tests of the session.

#include <QDir>
#include <QTemporaryDir>

class TemporaryDataFolder final
{
public:
    QDir dataFolder() const { return QDir(m_folder.path()); }
    QString path(const QString &relative) const { return m_folder.filePath(relative); }

private:
    QTemporaryDir m_folder;
};
