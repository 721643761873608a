#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

class Autostart;
class InstanceLock;
class LastInput;
class ProcessList;
class ProgramLauncher;
class QObject;
class ScreenGrabber;
class SecretStore;
class SessionEndWatcher;

/// Entry to the operating-system services, implemented per platform.
///
/// The shared services are created on first use and live until exit; the
/// last input and the screenshots come from sources chosen by the kind of
/// desktop session (DesktopSession), once the application object exists. Tests
/// replace them with the fakes of platform/fake through the setters; passing
/// nullptr brings the platform's own implementation back.
class Platform
{
public:
    static Autostart &autostart();
    static ProcessList &processes();
    static ProgramLauncher &launcher();
    static LastInput &lastInput();
    static ScreenGrabber &screenGrabber();
    static SecretStore &secretStore();

    static void setAutostart(std::unique_ptr<Autostart> replacement);
    static void setProcesses(std::unique_ptr<ProcessList> replacement);
    static void setLauncher(std::unique_ptr<ProgramLauncher> replacement);
    static void setLastInput(std::unique_ptr<LastInput> replacement);
    static void setScreenGrabber(std::unique_ptr<ScreenGrabber> replacement);
    static void setSecretStore(std::unique_ptr<SecretStore> replacement);

    /// A lock named \a key; platforms that lock with files keep the file in
    /// the per-user runtime folder, else in \a fallbackFolder.
    static std::unique_ptr<InstanceLock> createInstanceLock(const QString &key, const QString &fallbackFolder);

    /// The proxies the desktop names for \a url (its settings, a PAC file,
    /// the environment) in the order to try, as URLs ("direct://",
    /// "http://host:port"); nothing where the platform has no such lookup
    /// and the toolkit's own applies. May take seconds (a PAC file is fetched
    /// and run); one call at a time.
    static std::optional<QStringList> desktopProxies(const QUrl &url);
    /// Whether desktopProxies() names proxies here.
    static bool looksUpDesktopProxies();

    /// The watcher for end-of-session requests, owned by \a parent.
    static SessionEndWatcher *createSessionEndWatcher(QObject *parent);

    /// Makes freed blocks of a megabyte or more go back to the system at
    /// once. A program that now and then works on a picture of the whole
    /// desktop (some megabytes per copy) would otherwise keep them for good.
    /// Call it first thing in main.
    static void returnLargeFreedBlocks();
    /// Ends the program with \a exitCode once main's own work is done (every
    /// window, the client and the application object gone). Returns it for
    /// main to return, unless a service in use cannot be unloaded safely.
    static int finish(int exitCode);

    /// The platform's file name of the program called \a baseName
    /// ("TALV" becomes "TALV.exe" on Windows).
    static QString executableName(const QString &baseName);
};
