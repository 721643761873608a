/*
 * Creates and holds the operating-system services the program uses. Each shared service lives in a
 * function-local static Service slot that builds it through a factory on first request and keeps
 * it until exit; the setters overwrite that slot directly. The factories choose by the platform
 * compiled for and, for last input and screenshots, by the desktop session found at run time.
 */
#include "platform/Platform.h"

#include "platform/Autostart.h"
#include "platform/InstanceLock.h"
#include "platform/KeychainSecretStore.h"
#include "platform/LastInput.h"
#include "platform/ProcessList.h"
#include "platform/ProgramLauncher.h"
#include "platform/QScreenGrabber.h"
#include "platform/SessionEndWatcher.h"

// The one place that chooses between the platforms' implementations.
#if defined(Q_OS_WIN)
#include "platform/RunKeyAutostart.h"
#include "platform/windows/LastInputInfo.h"
#include "platform/windows/SharedMemoryInstanceLock.h"
#include "platform/windows/ShellExecuteLauncher.h"
#include "platform/windows/ToolhelpProcessList.h"
#else
#include "platform/DesktopSession.h"
#include "platform/UnavailableLastInput.h"
#include "platform/linux/DetachedProcessLauncher.h"
#include "platform/linux/KIdleTimeLastInput.h"
#include "platform/linux/KIdleTimeWaylandLastInput.h"
#include "platform/linux/LockFileInstanceLock.h"
#if defined(VELMORA_HAVE_LIBPROXY)
#include "platform/linux/LibproxyLookup.h"
#endif
#include "platform/linux/MutterIdleMonitor.h"
#include "platform/linux/PortalScreenshot.h"
#include "platform/linux/ProcFsProcessList.h"
#include "platform/linux/UnixSignalSessionEnd.h"
#include "platform/linux/XdgAutostart.h"
#include <QDBusConnection>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#endif

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// get calls make only while the slot is empty. A slot cleared with nullptr is therefore rebuilt on
// the next request, and a replacement that was set is returned as it is.
template<typename Interface>
struct Service
{
    std::unique_ptr<Interface> instance;

    template<typename Make>
    Interface &get(Make make)
    {
        if (!instance)
            instance = make();
        return *instance;
    }
};

// Being a static inside its own function, each slot is constructed at first use rather than during
// static initialization.
Service<Autostart> &autostartService()
{
    static Service<Autostart> service;
    return service;
}

Service<ProcessList> &processService()
{
    static Service<ProcessList> service;
    return service;
}

Service<ProgramLauncher> &launcherService()
{
    static Service<ProgramLauncher> service;
    return service;
}

Service<LastInput> &lastInputService()
{
    static Service<LastInput> service;
    return service;
}

Service<ScreenGrabber> &screenGrabberService()
{
    static Service<ScreenGrabber> service;
    return service;
}

Service<SecretStore> &secretStoreService()
{
    static Service<SecretStore> service;
    return service;
}

// The compositor's idle protocol is looked up only in a Wayland session, so elsewhere it stays
// empty and counts as not offered.
std::unique_ptr<LastInput> makeLastInput()
{
#if defined(Q_OS_WIN)
    return std::make_unique<LastInputInfo>();
#else
    using Source = DesktopSession::InputSource;
    const DesktopSession session = DesktopSession::current();
    const bool toolkitOnWayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    const QString idleProtocol = session.kind() == DesktopSession::Kind::Wayland
                                     ? KIdleTimeWaylandLastInput::compositorIdleProtocol()
                                     : QString();
    // The Mutter monitor is built only if inputSource calls mutterAnswers; if another source is
    // chosen, the monitor is destroyed on return.
    std::unique_ptr<MutterIdleMonitor> mutter;
    const auto mutterAnswers = [&mutter] {
        mutter = std::make_unique<MutterIdleMonitor>(QDBusConnection::sessionBus());
        return mutter->isAvailable();
    };
    switch (session.inputSource(toolkitOnWayland, !idleProtocol.isEmpty(), mutterAnswers)) {
    case Source::X11IdleTime:
        return std::make_unique<KIdleTimeLastInput>();
    case Source::IdleNotifications:
        return std::make_unique<KIdleTimeWaylandLastInput>(idleProtocol);
    case Source::MutterIdleMonitor:
        // Returns the very monitor that answered, converted to a LastInput pointer.
        return mutter;
    case Source::None:
        break;
    }
    // Reached only for Source::None. The text names the Wayland route that failed: with no
    // protocol the compositor offers none, and with one the toolkit is not running on Wayland.
    QString why = QStringLiteral("none in this Wayland session: Mutter's idle monitor does not answer on the session "
                                 "bus, and ");
    if (idleProtocol.isEmpty())
        why += QStringLiteral("the compositor offers no idle notifications");
    else
        why += QStringLiteral("the compositor's idle notifications (%1) reach only programs the toolkit runs on "
                              "Wayland (start with QT_QPA_PLATFORM=wayland)")
                   .arg(idleProtocol);
    return std::make_unique<UnavailableLastInput>(why);
#endif
}

// A Wayland session gets the portal whatever Qt's platform plugin is; X11, a session with no
// display server named, and Windows get Qt's own grab.
std::unique_ptr<ScreenGrabber> makeScreenGrabber()
{
#if !defined(Q_OS_WIN)
    // Under Wayland an X11 grab shows XWayland's windows on black.
    if (DesktopSession::current().kind() == DesktopSession::Kind::Wayland)
        return std::make_unique<PortalScreenshot>(QDBusConnection::sessionBus());
#endif
    return std::make_unique<QScreenGrabber>();
}

std::unique_ptr<Autostart> makeAutostart()
{
#if defined(Q_OS_WIN)
    return std::make_unique<RunKeyAutostart>(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
        QSettings::NativeFormat);
#else
    return std::make_unique<XdgAutostart>();
#endif
}

std::unique_ptr<ProcessList> makeProcessList()
{
#if defined(Q_OS_WIN)
    return std::make_unique<ToolhelpProcessList>();
#else
    return std::make_unique<ProcFsProcessList>();
#endif
}

std::unique_ptr<ProgramLauncher> makeLauncher()
{
#if defined(Q_OS_WIN)
    return std::make_unique<ShellExecuteLauncher>();
#else
    return std::make_unique<DetachedProcessLauncher>();
#endif
}

} // namespace

Autostart &Platform::autostart()
{
    return autostartService().get(makeAutostart);
}

ProcessList &Platform::processes()
{
    return processService().get(makeProcessList);
}

ProgramLauncher &Platform::launcher()
{
    return launcherService().get(makeLauncher);
}

LastInput &Platform::lastInput()
{
    return lastInputService().get(makeLastInput);
}

ScreenGrabber &Platform::screenGrabber()
{
    return screenGrabberService().get(makeScreenGrabber);
}

SecretStore &Platform::secretStore()
{
    return secretStoreService().get([] { return std::make_unique<KeychainSecretStore>(); });
}

// Replacing an instance destroys the previous one, so a reference obtained earlier from the getter
// no longer refers to a live object.
void Platform::setLastInput(std::unique_ptr<LastInput> replacement)
{
    lastInputService().instance = std::move(replacement);
}

void Platform::setScreenGrabber(std::unique_ptr<ScreenGrabber> replacement)
{
    screenGrabberService().instance = std::move(replacement);
}

void Platform::setSecretStore(std::unique_ptr<SecretStore> replacement)
{
    secretStoreService().instance = std::move(replacement);
}

void Platform::setAutostart(std::unique_ptr<Autostart> replacement)
{
    autostartService().instance = std::move(replacement);
}

void Platform::setProcesses(std::unique_ptr<ProcessList> replacement)
{
    processService().instance = std::move(replacement);
}

void Platform::setLauncher(std::unique_ptr<ProgramLauncher> replacement)
{
    launcherService().instance = std::move(replacement);
}

// Each call makes a separate lock owned by the caller, who releases it by destroying it.
std::unique_ptr<InstanceLock> Platform::createInstanceLock(const QString &key, const QString &fallbackFolder)
{
#if defined(Q_OS_WIN)
    Q_UNUSED(fallbackFolder)
    return std::make_unique<SharedMemoryInstanceLock>(key);
#else
    return std::make_unique<LockFileInstanceLock>(key, fallbackFolder);
#endif
}

SessionEndWatcher *Platform::createSessionEndWatcher(QObject *parent)
{
#if defined(Q_OS_WIN)
    // The Windows end-of-session message is not handled yet: nothing is reported.
    return new SessionEndWatcher(parent);
#else
    return new UnixSignalSessionEnd(parent);
#endif
}

// 1024 * 1024 bytes: from here on, every allocation of 1 MiB or more gets a mapping of its own.
void Platform::returnLargeFreedBlocks()
{
#if defined(__GLIBC__)
    // glibc serves large blocks from mappings of their own, but after such a
    // block is freed it raises that threshold to the block's size: the next
    // screenshots are then cut from the heap, whose top is trimmed only past
    // twice the threshold, so each picture's megabytes stay resident (16 MB
    // more after the second screenshot). A threshold that is set stays put.
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
}

// dynamic_cast gives null when no last-input source was ever created or it is of another kind;
// exitCode is then returned for main.
int Platform::finish(int exitCode)
{
#if !defined(Q_OS_WIN)
    // KIdleTime's Wayland back-end lets go of its compositor objects only as
    // the library is unloaded, after the toolkit has closed the connection
    // they live on, and crashes there. Nothing of the program is left to
    // clean up by then, so the process ends before it.
    if (dynamic_cast<KIdleTimeWaylandLastInput *>(lastInputService().instance.get())) {
        // _Exit skips stdio's flushing at exit, so every open C stream is flushed here first and
        // buffered output is not lost.
        std::fflush(nullptr);
        std::_Exit(exitCode);
    }
#endif
    return exitCode;
}

QString Platform::executableName(const QString &baseName)
{
#if defined(Q_OS_WIN)
    return baseName + QStringLiteral(".exe");
#else
    return baseName;
#endif
}

std::optional<QStringList> Platform::desktopProxies(const QUrl &url)
{
#if defined(VELMORA_HAVE_LIBPROXY)
    return LibproxyLookup::proxiesFor(url);
#else
    Q_UNUSED(url)
    return std::nullopt;
#endif
}

// Fixed at build time: true only when desktopProxies can return something other than an empty
// optional.
bool Platform::looksUpDesktopProxies()
{
#if defined(VELMORA_HAVE_LIBPROXY)
    return true;
#else
    return false;
#endif
}
