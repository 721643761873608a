#pragma once

// A Wayland session of a test's or a benchmark's own, on a headless output
// of 1280x800, with a session bus that starts the desktop portal on demand.
// Its compositor is sway, whose portal back-end (wlroots') grabs the screen
// with grim and will not start without PipeWire, so PipeWire runs too, and
// wtype types into the focused window; or GNOME's Mutter, which offers its
// idle monitor and takes input through its remote-desktop interface, but
// without GNOME Shell has no screenshot portal; or GNOME Shell itself, whose
// portal back-end asks the user before the first screenshot. The shell
// wants a system bus that answers (logind, accounts): it gets one of its
// own, on which nothing runs. Everything ends with the object.

#include "support/ChildProcesses.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

class WaylandSession
{
public:
    enum class Compositor
    {
        Sway,
        Mutter,
        GnomeShell,
    };

    explicit WaylandSession(Compositor compositor = Compositor::Sway)
    {
        QStringList tools{"sway", "pipewire", "dbus-daemon", "wtype", "grim"};
        if (compositor == Compositor::Mutter)
            tools = QStringList{"mutter", "dbus-daemon"};
        else if (compositor == Compositor::GnomeShell)
            tools = QStringList{"gnome-shell", "dbus-daemon"};
        for (const QString &tool : tools) {
            if (QStandardPaths::findExecutable(tool).isEmpty()) {
                m_error = QStringLiteral("%1 is missing: scripts/install-deps installs it").arg(tool);
                return;
            }
        }
        if (compositor == Compositor::Sway && !QFile::exists(QStringLiteral("/usr/libexec/xdg-desktop-portal-wlr"))) {
            m_error = QStringLiteral("xdg-desktop-portal-wlr is missing: scripts/install-deps installs it");
            return;
        }
        if (compositor == Compositor::GnomeShell &&
            !QFile::exists(QStringLiteral("/usr/libexec/xdg-desktop-portal-gnome"))) {
            m_error = QStringLiteral("xdg-desktop-portal-gnome is missing: scripts/install-deps installs it");
            return;
        }
        if (!m_compositorFolder.isValid() || !m_runtimeFolder.isValid()) {
            m_error = QStringLiteral("no runtime folders");
            return;
        }

        // The bus, PipeWire and the portal keep their sockets in a runtime folder of the session's own.
        m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeFolder.path());
        m_environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
        m_environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"),
                             compositor == Compositor::Sway ? QStringLiteral("sway") : QStringLiteral("GNOME"));
        if (compositor == Compositor::GnomeShell) {
            // The portal's GNOME back-end, started by the bus, needs the
            // display from the start, and the shell its system bus.
            m_environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_compositorFolder.filePath(GnomeDisplay));
            QProcess *system =
                start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--config-file=" VELMORA_SOURCE_DIR "/tests/data/private-session-bus.conf"),
                       QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
            if (!system->waitForReadyRead(10000)) {
                m_error = QStringLiteral("the system bus's dbus-daemon did not start");
                return;
            }
            m_environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                                 QString::fromUtf8(system->readLine().trimmed()));
        }
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        m_environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1")); // no accessibility bus for dialogs

        QString display;
        if (compositor == Compositor::Sway) {
            display = startSway();
            m_environment.insert(QStringLiteral("WAYLAND_DISPLAY"), display);
        }
        // Services the bus starts get the bus's own environment.
        QProcess *bus = start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                              QStringLiteral("--print-address=1")});
        if (!bus->waitForReadyRead(10000)) {
            m_error = QStringLiteral("dbus-daemon did not start");
            return;
        }
        m_environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(bus->readLine().trimmed()));
        // GNOME's keyring, started on demand, would ask for a password for a
        // new keyring on the shell's screen, where it takes the keys meant for
        // other dialogs: one unlocked with a test password answers at once.
        if (compositor == Compositor::GnomeShell && !startKeyring()) {
            m_error = QStringLiteral("gnome-keyring-daemon did not start");
            return;
        }
        if (compositor == Compositor::Sway)
            start(QStringLiteral("pipewire"), {});
        else
            display = startMutter(compositor == Compositor::GnomeShell ? QStringLiteral("gnome-shell")
                                                                       : QStringLiteral("mutter"));
        if (display.isEmpty()) {
            m_error = tools.constFirst() + QStringLiteral(" did not start");
            return;
        }
        m_environment.insert(QStringLiteral("WAYLAND_DISPLAY"), display);
        // The shell's own services come a moment after its socket.
        if (compositor == Compositor::GnomeShell && !waitForName(QStringLiteral("org.gnome.Mutter.RemoteDesktop"))) {
            m_error = QStringLiteral("gnome-shell did not offer its services on the bus");
            return;
        }
        m_running = true;
    }

    bool isRunning() const { return m_running; }
    /// Why the session is not running.
    QString error() const { return m_error; }

    /// The environment of a program started now in this session, which the
    /// toolkit runs on Wayland: this process's, with the session's variables.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(m_environment);
        return environment;
    }

    /// Starts \a program in the session; it ends with the session.
    QProcess *start(const QString &program, const QStringList &arguments)
    {
        return start(environment(), program, arguments);
    }

    /// Moves the pointer by \a dx pixels, as a mouse would (sway only; the
    /// compositor itself moves it, through its command socket).
    void movePointer(int dx) const
    {
        const QStringList sockets =
            QDir(m_compositorFolder.path(), QStringLiteral("sway-ipc.*.sock"), QDir::Name, QDir::System).entryList();
        if (sockets.isEmpty())
            return;
        QProcess swaymsg;
        swaymsg.setStandardOutputFile(QProcess::nullDevice());
        swaymsg.start(QStringLiteral("swaymsg"),
                      {QStringLiteral("-s"), m_compositorFolder.filePath(sockets.constFirst()),
                       QStringLiteral("seat seat0 cursor move %1 0").arg(dx)});
        swaymsg.waitForFinished(2000);
    }

    /// Types \a text into the focused window. wtype makes a keyboard of its
    /// own each time, which every program in the session is told of: typing
    /// costs them more than a real keyboard would.
    void type(const QString &text) const
    {
        QProcess wtype;
        wtype.setProcessEnvironment(environment());
        wtype.start(QStringLiteral("wtype"), {text});
        wtype.waitForFinished(2000);
    }

private:
    QProcess *start(const QProcessEnvironment &environment, const QString &program, const QStringList &arguments)
    {
        QProcess *process = m_processes.prepare();
        process->setProcessEnvironment(environment);
        process->start(program, arguments);
        process->waitForStarted();
        return process;
    }

    /// Starts sway with a runtime folder of its own; the path of its socket,
    /// or empty. sway will not run as root: there it runs as nobody, in a
    /// folder of nobody's.
    QString startSway()
    {
        const QString runtime = m_compositorFolder.path();
        QStringList command{QStringLiteral("sway"), QStringLiteral("--config"),
                            QStringLiteral(VELMORA_SOURCE_DIR "/tests/data/sway-headless.conf")};
        if (geteuid() == 0) {
            if (chown(QFile::encodeName(runtime).constData(), 65534, 65534) != 0)
                return QString();
            command = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                                  QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups")} +
                      command;
        }
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        environment.insert(QStringLiteral("HOME"), runtime);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
        environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
        environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
        QProcess *sway = start(environment, command.takeFirst(), command);

        return waitForSocket(sway, runtime, QStringLiteral("wayland-?"));
    }

    /// Starts \a program (Mutter, or GNOME Shell, which is Mutter with the
    /// shell) on the session bus, with a runtime folder of its own; the path
    /// of its socket, or empty. Its idle monitor is on the bus once the
    /// socket is there.
    QString startMutter(const QString &program)
    {
        const QString runtime = m_compositorFolder.path();
        QProcessEnvironment environment = this->environment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        environment.insert(QStringLiteral("HOME"), runtime);
        QProcess *mutter = start(environment, program,
                                 {QStringLiteral("--headless"), QStringLiteral("--wayland"), QStringLiteral("--no-x11"),
                                  QStringLiteral("--virtual-monitor"), QStringLiteral("1280x800"),
                                  QStringLiteral("--wayland-display"), GnomeDisplay});
        return waitForSocket(mutter, runtime, GnomeDisplay);
    }

    static inline const QString GnomeDisplay = QStringLiteral("velmora-mutter");

    /// Starts gnome-keyring's secret service on the session's bus, its login
    /// keyring unlocked with a test password; true once it is there.
    bool startKeyring()
    {
        QProcess *keyring =
            start(QStringLiteral("gnome-keyring-daemon"),
                  {QStringLiteral("--foreground"), QStringLiteral("--components=secrets"), QStringLiteral("--unlock")});
        // The password is read up to the end of the input.
        if (keyring->write("test password") < 0 || !keyring->waitForBytesWritten(5000))
            return false;
        keyring->closeWriteChannel();
        return waitForName(QStringLiteral("org.freedesktop.secrets"));
    }

    /// True once \a name is owned on the session's bus.
    bool waitForName(const QString &name) const
    {
        const QString connection = QStringLiteral("velmora-wayland-session");
        const QDBusConnection bus =
            QDBusConnection::connectToBus(m_environment.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS")), connection);
        const bool owned =
            QTest::qWaitFor([&] { return bus.interface() && bus.interface()->isServiceRegistered(name); }, 30000);
        QDBusConnection::disconnectFromBus(connection);
        return owned;
    }

    /// The path of the socket named like \a pattern that \a compositor
    /// makes in \a runtime once it is ready; empty when it ended or took
    /// too long.
    static QString waitForSocket(QProcess *compositor, const QString &runtime, const QString &pattern)
    {
        const auto sockets = [&] { return QDir(runtime, pattern, QDir::Name, QDir::System).entryList(); };
        const bool settled =
            QTest::qWaitFor([&] { return !sockets().isEmpty() || compositor->state() == QProcess::NotRunning; }, 15000);
        if (!settled || compositor->state() != QProcess::Running)
            return QString();
        return runtime + QLatin1Char('/') + sockets().constFirst();
    }

    // Declared first, so that the processes end before their folders go.
    QTemporaryDir m_compositorFolder;
    QTemporaryDir m_runtimeFolder;
    ChildProcesses m_processes;
    QProcessEnvironment m_environment; ///< the session's own variables
    QString m_error;
    bool m_running = false;
};
