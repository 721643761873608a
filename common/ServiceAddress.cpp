/*
 * Resolves each setting by priority: a checked environment variable, then the settings files in
 * files() order, then the build's default. The files are read and validated once under filesLock
 * and cached in readFiles until reload() clears the flag. Bad values are logged and left empty on
 * reading, so they are never chosen. choose() serves both settings, with a check function and a
 * FileValues field pointer selecting which one.
 */
#include "common/ServiceAddress.h"

#include "common/SettingsFile.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSettings>
#include <QStandardPaths>
#include <QUrl>

#include <optional>

namespace {

const char *const UrlVariable = "VELMORA_SERVICE_URL";
const char *const CaVariable = "VELMORA_CA_FILE";
// Appended to every generic config folder, so each location yields one candidate path.
const QString FileName = QStringLiteral("velmora-team-monitor/service.conf");

// A few lines of settings; a larger file is not what an admin wrote.
constexpr qint64 FileSizeLimit = 64 * 1024;
// Caps both an address and a CA path before any parsing.
constexpr int ValueLengthLimit = 2048;

using Setting = ServiceAddress::Setting;
using Source = ServiceAddress::Source;

/// What one settings file holds, checked.
struct FileValues
{
    QString file;
    Source source;
    QString url;
    QString caFile;
};

// Only length and absoluteness are checked, not existence; cleanPath turns /etc//ssl/./ca.pem into
// /etc/ssl/ca.pem.
QString checkedCaFile(const QString &text, QString *why)
{
    if (text.size() > ValueLengthLimit) {
        *why = QStringLiteral("the path is too long");
        return QString();
    }
    if (!QDir::isAbsolutePath(text)) {
        *why = QStringLiteral("the path is not absolute");
        return QString();
    }
    return QDir::cleanPath(text);
}

/// The text of \a key; a value that is no text (a comma makes a list of it)
/// is logged and read as empty.
QString value(const QSettings &settings, const QString &key)
{
    const QVariant stored = settings.value(QStringLiteral("service/") + key);
    if (stored.isValid() && stored.type() != QVariant::String) {
        qWarning().noquote() << "Service settings" << settings.fileName() + QStringLiteral(": the") << key
                             << "is skipped, it is not one text (a comma needs quotes)";
        return QString();
    }
    return stored.toString().trimmed();
}

std::optional<FileValues> readFile(const QString &path, Source source)
{
    const QFileInfo info(path);
    if (!info.exists())
        return std::nullopt;
    // Kind and the 64 KiB limit are checked before SettingsFile::problem() reads any of the file.
    if (!info.isFile() || info.size() > FileSizeLimit) {
        qWarning().noquote() << "Service settings" << path << "skipped: not a file of at most" << FileSizeLimit
                             << "bytes";
        return std::nullopt;
    }
    const QString problem = SettingsFile::problem(path);
    if (!problem.isEmpty()) {
        qWarning().noquote() << "Service settings" << path << "skipped:" << problem;
        return std::nullopt;
    }
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        qWarning().noquote() << "Service settings" << path << "skipped: it cannot be read";
        return std::nullopt;
    }
    // A file that passes the checks is kept even with both values empty; choose() then simply
    // skips it.
    FileValues values{path, source, QString(), QString()};
    QString why;
    const QString url = value(settings, QStringLiteral("url"));
    if (!url.isEmpty()) {
        values.url = ServiceAddress::checkedUrl(url, &why);
        if (values.url.isEmpty())
            qWarning().noquote() << "Service settings" << path + QStringLiteral(": the address is skipped,") << why;
    }
    const QString caFile = value(settings, QStringLiteral("ca-file"));
    if (!caFile.isEmpty()) {
        values.caFile = checkedCaFile(caFile, &why);
        if (values.caFile.isEmpty())
            qWarning().noquote() << "Service settings" << path + QStringLiteral(": the CA file is skipped,") << why;
    }
    return values;
}

/// The files' values, read once; the user's file first.
struct Files
{
    bool read = false;
    QList<FileValues> values;
};

QMutex filesLock;
Files readFiles;

QList<FileValues> fileValues()
{
    QMutexLocker locker(&filesLock);
    // The flag is set before reading, and the list is copied out under the lock, so no caller sees
    // it half filled.
    if (!readFiles.read) {
        readFiles.read = true;
        readFiles.values.clear();
        const QStringList paths = ServiceAddress::files();
        for (const QString &path : paths) {
            // Only the first path is the user's file; every later one counts as a system file.
            if (const auto values = readFile(path, path == paths.first() ? Source::UserFile : Source::SystemFile))
                readFiles.values.append(*values);
        }
    }
    return readFiles.values;
}

/// The environment's value when it is usable (a bad one is logged once).
QString fromEnvironment(const char *variable, QString (*check)(const QString &, QString *))
{
    static QMutex lock;
    // Remembers the last bad text for each variable, so a repeated bad value is logged once but a
    // changed one is logged again.
    static QHash<QByteArray, QString> warned;
    const QString text = qEnvironmentVariable(variable).trimmed();
    if (text.isEmpty())
        return QString();
    QString why;
    const QString checked = check(text, &why);
    QMutexLocker locker(&lock);
    if (checked.isEmpty() && warned.value(variable) != text) {
        warned.insert(variable, text);
        qWarning().noquote() << variable << "is skipped:" << why;
    }
    return checked;
}

Setting choose(const char *variable, QString (*check)(const QString &, QString *), QString FileValues::*field,
               const QString &buildDefault)
{
    const QString environment = fromEnvironment(variable, check);
    // A set but unusable environment value falls through to the files instead of hiding them.
    if (!environment.isEmpty())
        return {environment, Source::Environment, QString()};
    const QList<FileValues> values = fileValues();
    for (const FileValues &file : values) {
        // Each field is chosen on its own: a user file holding only ca-file still lets a system
        // file's url apply.
        if (!(file.*field).isEmpty())
            return {file.*field, file.source, file.file};
    }
    return {buildDefault, Source::BuildDefault, QString()};
}

} // namespace

Setting ServiceAddress::url()
{
    // The default comes from the build macro VELMORA_SERVICE_URL and does not pass through
    // checkedUrl().
    return choose(UrlVariable, &ServiceAddress::checkedUrl, &FileValues::url, QStringLiteral(VELMORA_SERVICE_URL));
}

Setting ServiceAddress::caFile()
{
    return choose(CaVariable, &checkedCaFile, &FileValues::caFile, QString());
}

QString ServiceAddress::origin(const Setting &setting, const char *environmentVariable)
{
    switch (setting.source) {
    case Source::Environment:
        return QStringLiteral("the environment (%1)").arg(QLatin1String(environmentVariable));
    case Source::UserFile:
    case Source::SystemFile:
        return setting.file;
    case Source::BuildDefault:
        break;
    }
    return QStringLiteral("the build's default");
}

QStringList ServiceAddress::files()
{
    QStringList paths;
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        paths.append(QDir(folder).filePath(FileName));
    return paths;
}

QString ServiceAddress::checkedUrl(const QString &text, QString *why)
{
    if (text.size() > ValueLengthLimit) {
        *why = QStringLiteral("the address is too long");
        return QString();
    }
    const QUrl url(text, QUrl::StrictMode);
    // StrictMode rejects malformed text, and a host is required, so a bare path or a relative
    // reference is refused.
    if (!url.isValid() || url.host().isEmpty()) {
        *why = QStringLiteral("it is not an address");
        return QString();
    }
    if (url.scheme() != QLatin1String("https")) {
        // The password goes with every request: never in the clear.
        *why = QStringLiteral("only https addresses are used, not ") + url.toString(QUrl::RemoveUserInfo);
        return QString();
    }
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()) {
        *why = QStringLiteral("an address with a user, a query or a fragment is not used");
        return QString();
    }
    QString address = url.toString();
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

void ServiceAddress::reload()
{
    QMutexLocker locker(&filesLock);
    // Only the flag is cleared; the cached values stay until the next fileValues() call reads the
    // files again.
    readFiles.read = false;
}
