/*
 * Tests how DesktopSession reads a process environment. The kinds rows turn "NAME=value" strings
 * into a QProcessEnvironment and check the Kind that DesktopSession::from gives. The inputSources
 * rows set only XDG_SESSION_TYPE and pass two flags plus a callable that probes Mutter. They check
 * the chosen InputSource and whether the callable was called at all. A last test checks the
 * desktop name and the description text, which lists the variables that decided the kind.
 */
#include "platform/DesktopSession.h"

#include <QTest>

// QTest::addColumn and QFETCH can carry a type only once it is declared as a metatype, so both
// enums need this.
Q_DECLARE_METATYPE(DesktopSession::Kind)
Q_DECLARE_METATYPE(DesktopSession::InputSource)

// The kind of session is told by the session's own variables, whatever
// back-end the toolkit runs on.
class TestDesktopSession : public QObject
{
    Q_OBJECT

private slots:
    void kinds_data()
    {
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<DesktopSession::Kind>("kind");

        using Kind = DesktopSession::Kind;
        // WAYLAND_DISPLAY outweighs DISPLAY here, because XWayland also sets DISPLAY inside a
        // Wayland session.
        QTest::newRow("a Wayland socket beside XWayland's DISPLAY is a Wayland session")
            << QStringList{"WAYLAND_DISPLAY=wayland-0", "DISPLAY=:0", "XDG_SESSION_TYPE=wayland"} << Kind::Wayland;
        QTest::newRow("the Wayland socket alone tells") << QStringList{"WAYLAND_DISPLAY=wayland-1"} << Kind::Wayland;
        // The value "Wayland" is capitalised on purpose, so the session type must be matched
        // without regard to case.
        QTest::newRow("the session type alone tells, in any case")
            << QStringList{"XDG_SESSION_TYPE=Wayland", "DISPLAY=:0"} << Kind::Wayland;
        QTest::newRow("an X11 session") << QStringList{"XDG_SESSION_TYPE=x11", "DISPLAY=:0"} << Kind::X11;
        QTest::newRow("DISPLAY alone is X11 (Xvfb, ssh -X)") << QStringList{"DISPLAY=:99"} << Kind::X11;
        // The variable is present but empty, so DISPLAY decides and the session is X11.
        QTest::newRow("an empty Wayland socket name counts as none")
            << QStringList{"WAYLAND_DISPLAY=", "DISPLAY=:1"} << Kind::X11;
        QTest::newRow("a console session names no display") << QStringList{"XDG_SESSION_TYPE=tty"} << Kind::None;
        QTest::newRow("nothing named is no display") << QStringList{} << Kind::None;
    }

    void kinds()
    {
        QFETCH(QStringList, variables);
        QFETCH(DesktopSession::Kind, kind);

        QProcessEnvironment environment;
        for (const QString &variable : variables)
            environment.insert(variable.section(QLatin1Char('='), 0, 0), variable.section(QLatin1Char('='), 1));
        QCOMPARE(DesktopSession::from(environment).kind(), kind);
    }

    // Which source of the last input each kind of session gets.
    void inputSources_data()
    {
        QTest::addColumn<QString>("sessionType");
        QTest::addColumn<bool>("toolkitOnWayland");
        QTest::addColumn<bool>("compositorReportsIdle");
        QTest::addColumn<bool>("mutterAnswers");
        QTest::addColumn<DesktopSession::InputSource>("source");
        // Per the rows, Mutter is asked in every Wayland session unless the toolkit is on Wayland
        // and the compositor reports idle; it is never asked for x11 or tty.
        QTest::addColumn<bool>("mutterAsked");

        using Source = DesktopSession::InputSource;
        QTest::newRow("X11 polls the X server's idle counter")
            << "x11" << false << false << true << Source::X11IdleTime << false;
        QTest::newRow("no display named is left to KIdleTime to refuse")
            << "tty" << false << false << false << Source::X11IdleTime << false;
        QTest::newRow("KDE or sway with the toolkit on Wayland: the compositor's idle notifications")
            << "wayland" << true << true << false << Source::IdleNotifications << false;
        QTest::newRow("GNOME, the toolkit through XWayland: Mutter's idle monitor")
            << "wayland" << false << false << true << Source::MutterIdleMonitor << true;
        QTest::newRow("GNOME with the toolkit on Wayland: Mutter offers no notifications, its monitor answers")
            << "wayland" << true << false << true << Source::MutterIdleMonitor << true;
        // The compositor does report idle, but a toolkit running through XWayland cannot reach
        // those reports, so that flag alone does not choose notifications.
        QTest::newRow("notifications the toolkit cannot reach (XWayland) and no Mutter: none")
            << "wayland" << false << true << false << Source::None << true;
        QTest::newRow("a compositor with neither: none, never X11's partial counter")
            << "wayland" << true << false << false << Source::None << true;
    }

    void inputSources()
    {
        QFETCH(QString, sessionType);
        QFETCH(bool, toolkitOnWayland);
        QFETCH(bool, compositorReportsIdle);
        QFETCH(bool, mutterAnswers);
        QFETCH(DesktopSession::InputSource, source);
        QFETCH(bool, mutterAsked);

        QProcessEnvironment environment;
        environment.insert(QStringLiteral("XDG_SESSION_TYPE"), sessionType);
        bool asked = false;
        // The lambda captures by reference, so calling it sets asked; the test can then check
        // whether inputSource consulted Mutter or decided without it.
        const auto mutter = [&] {
            asked = true;
            return mutterAnswers;
        };
        QCOMPARE(DesktopSession::from(environment).inputSource(toolkitOnWayland, compositorReportsIdle, mutter),
                 source);
        QCOMPARE(asked, mutterAsked);
    }

    void descriptionNamesItsEvidence()
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
        environment.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
        const DesktopSession session = DesktopSession::from(environment);
        QCOMPARE(session.desktop(), QStringLiteral("KDE"));
        // The description gives the kind first, then in brackets each variable that was read with
        // its value.
        QCOMPARE(session.description(), QStringLiteral("Wayland (WAYLAND_DISPLAY=wayland-0, XDG_CURRENT_DESKTOP=KDE)"));
        // An empty environment has no display variables at all and is described by a fixed text.
        QCOMPARE(DesktopSession::from(QProcessEnvironment()).description(), QStringLiteral("no display"));
    }
};

// Only environments are read, so a QCoreApplication without a GUI is enough.
QTEST_GUILESS_MAIN(TestDesktopSession)
#include "TestDesktopSession.moc"
