/*
 * Exercises the shared frameless form base and two scrolling text widgets without waiting on real
 * time. A small Form subclass gives the test access to the base's drag flag and background setter.
 * mouse sends synthetic press and move events at global points, and fire emits a named child
 * timer's timeout at once, so each scroll step can be counted. ScrollText is checked for when it
 * scrolls, its step offsets, its timer following visibility, its edge fade mask and its hover
 * colour. AutoScrollLineEdit is checked for its alternation between steps and pauses and for
 * reversing direction at both ends.
 */
#include "dialogs/AbstractVelmoraForm.h"
#include "dialogs/AutoScrollLineEdit.h"
#include "dialogs/ScrollText.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

namespace {

class Form : public AbstractVelmoraForm
{
public:
    // Gives the test write access to the base's dragEnabled member and setBackground.
    void setDragEnabled(bool enabled) { dragEnabled = enabled; }
    void setPicture(const QString &path) { setBackground(path); }
};

void mouse(QWidget *target, QEvent::Type type, const QPoint &global, Qt::MouseButtons buttons)
{
    const QPoint local = target->mapFromGlobal(global);
    // A move names no triggering button but keeps LeftButton among the held buttons, as during a
    // real drag. A press names LeftButton as its button.
    QMouseEvent event(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

/// Does what the timer \a name of \a widget does when it runs out, at once.
void fire(QObject *widget, const char *name)
{
    auto *timer = widget->findChild<QTimer *>(QLatin1String(name));
    QVERIFY(timer);
    // Invoking the signal by name emits timeout synchronously, so connected slots run before fire
    // returns, whether or not the timer is active.
    QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
}

} // namespace

class TestFormWidgets : public QObject
{
    Q_OBJECT

private slots:
    void formLooksAsDesigned()
    {
        Form form;
        QCOMPARE(form.objectName(), QStringLiteral("AbstractVelmoraForm"));
        QCOMPARE(form.size(), QSize(400, 300));
        QCOMPARE(form.windowTitle(), QStringLiteral("Dialog"));
        QVERIFY(form.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(form.testAttribute(Qt::WA_ShowModal));
        const Qt::WindowFlags flags = form.windowFlags();
        // The flags are compared as whole ints, so any extra or missing flag fails the test.
        QCOMPARE(int(flags), int(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint));
    }

    // The picture is painted whenever the window is: before it was ever
    // shown, while shown, after it hid, and again after another picture.
    void backgroundIsPainted()
    {
        Form form;
        // grab renders the widget off screen, so it works whether or not the form is shown.
        const auto painted = [&form] { return form.grab().toImage(); };
        const QImage first = painted();
        form.setPicture(QStringLiteral(":/images/no-such-picture.png"));
        const QImage nothing = painted();
        // first is what the form paints before any setPicture call. A missing resource must paint
        // something different.
        QVERIFY(first != nothing);

        form.setPicture(QStringLiteral(":/images/main.png"));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // Equal to first, so the picture the form starts with paints the same as main.png.
        QCOMPARE(painted(), first);
        form.hide();
        QCOMPARE(painted(), first);
        form.setPicture(QStringLiteral(":/images/res/images/kalendar_fon.png"));
        QVERIFY(painted() != first);
        QVERIFY(painted() != nothing);
    }

    // Dragging the form's own background moves it by the mouse's travel; a
    // press on a child, or a form that does not drag, moves nothing.
    void dragging_data()
    {
        QTest::addColumn<bool>("onChild");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QPoint>("moved");
        // The last move ends 25 right and 12 up from the press point, so that is the expected
        // displacement after both moves.
        QTest::newRow("the background moves the window") << false << true << QPoint(25, -12);
        QTest::newRow("a child widget does not") << true << true << QPoint();
        QTest::newRow("a form without dragging does not") << false << false << QPoint();
    }

    void dragging()
    {
        QFETCH(bool, onChild);
        QFETCH(bool, enabled);
        QFETCH(QPoint, moved);
        Form form;
        form.setDragEnabled(enabled);
        auto *button = new QPushButton(&form);
        button->setGeometry(200, 100, 80, 30);
        form.move(100, 100);
        // start is read back after the move, so only the drag's change is compared.
        const QPoint start = form.pos();
        QWidget *target = onChild ? static_cast<QWidget *>(button) : &form;
        // Ten pixels in from the target's corner. For the child row that point lies on the button,
        // at 210,110 of the form.
        const QPoint pressed = target->mapToGlobal(QPoint(10, 10));
        mouse(target, QEvent::MouseButtonPress, pressed, Qt::LeftButton);
        mouse(target, QEvent::MouseMove, pressed + QPoint(10, -10), Qt::LeftButton);
        mouse(target, QEvent::MouseMove, pressed + QPoint(25, -12), Qt::LeftButton);
        QCOMPARE(form.pos() - start, moved);
    }

    void scrollTextFit_data()
    {
        QTest::addColumn<int>("extra"); // widget width minus text width
        QTest::addColumn<bool>("scrolls");
        // Text exactly as wide as the widget fits. Only one pixel of overflow makes it scroll.
        QTest::newRow("exactly as wide as the widget") << 0 << false;
        QTest::newRow("one pixel wider") << -1 << true;
        QTest::newRow("narrower") << 30 << false;
    }

    void scrollTextFit()
    {
        QFETCH(int, extra);
        QFETCH(bool, scrolls);
        ScrollText label(true);
        const QString text = QStringLiteral("Сверстать форму входа");
        // The width is the text's advance plus extra, so extra 0 hits the exact boundary.
        label.resize(label.fontMetrics().horizontalAdvance(text) + extra, label.height());
        label.setText(text);
        QCOMPARE(label.isScrolling(), scrolls);
        if (!scrolls)
            return;
        // A scrolling text starts at offset -64 and each step adds one. After 64 steps it reaches
        // 0, and the next step gives 1, so stepping carries on past 0.
        QCOMPARE(label.offset(), -64);
        for (int i = 0; i < 64; ++i)
            fire(&label, "stepTimer");
        QCOMPARE(label.offset(), 0);
        fire(&label, "stepTimer");
        QCOMPARE(label.offset(), 1);
    }

    void scrollTextTimerFollowsVisibility()
    {
        QWidget window;
        auto *label = new ScrollText(false, &window);
        label->resize(40, label->height());
        // The window is hidden before the text arrives. Scrolling is then decided by width alone
        // while no timer runs.
        window.hide();
        label->setText(QStringLiteral("a text far too long for forty pixels"));
        QVERIFY(label->isScrolling());
        // isScrolling reports that the text is too wide. isStepping reports that the step timer
        // runs, which also needs the widget to be visible.
        QVERIFY(!label->isStepping());
        window.show();
        QVERIFY(label->isStepping());
        window.hide();
        QVERIFY(!label->isStepping());

        // A text that fits needs no steps.
        label->setText(QStringLiteral("ok"));
        window.show();
        QVERIFY(!label->isScrolling());
        QVERIFY(!label->isStepping());
    }

    void scrollTextEdges_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("leftAlpha");
        QTest::addColumn<int>("innerAlpha");
        // At 64 pixels wide or less the mask stays opaque. At 200 the outermost columns have alpha
        // 16, column 14 reaches 240, and the middle is fully opaque.
        QTest::newRow("64 pixels or narrower: no fading") << 64 << 255 << 255;
        QTest::newRow("wider: faded edges") << 200 << 16 << 240;
    }

    void scrollTextEdges()
    {
        QFETCH(int, width);
        QFETCH(int, leftAlpha);
        QFETCH(int, innerAlpha);
        ScrollText label(false);
        label.resize(width, label.height());
        label.show(); // a hidden widget gets its resize event when shown
        const QImage &mask = label.fadeMask();
        QCOMPARE(qAlpha(mask.pixel(0, 0)), leftAlpha);
        // The far corner has the same alpha as the near one, so both edges fade alike across the
        // height.
        QCOMPARE(qAlpha(mask.pixel(width - 1, mask.height() - 1)), leftAlpha);
        QCOMPARE(qAlpha(mask.pixel(14, 0)), innerAlpha);
        QCOMPARE(qAlpha(mask.pixel(width / 2, 0)), 255);
    }

    void emptyScrollTextNeverScrolls()
    {
        ScrollText label(false);
        label.resize(100, label.height());
        label.setText(QString());
        label.show();
        fire(&label, "stepTimer"); // no division by zero
        QVERIFY(!label.isScrolling());
        // Painting the empty widget once must also complete.
        label.grab();
    }

    void scrollTextHover()
    {
        ScrollText highlighting(true);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&highlighting, &enter);
        // Entering turns the highlighting label's text black, and leaving restores #646464.
        QCOMPARE(highlighting.palette().color(highlighting.foregroundRole()), QColor(Qt::black));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&highlighting, &leave);
        QCOMPARE(highlighting.palette().color(highlighting.foregroundRole()), QColor(QStringLiteral("#646464")));
    }

    void autoScrollFittingTextOnlyAlternates()
    {
        AutoScrollLineEdit edit;
        // 161 by 70 is tall enough for the short text, so the scroll bar stays at 0 while the step
        // and pause timers still take turns.
        edit.resize(161, 70);
        edit.setText(QStringLiteral("Короткий текст"));
        QVERIFY(edit.isReadOnly());
        QCOMPARE(edit.textInteractionFlags(), Qt::NoTextInteraction);
        QVERIFY(!edit.isStepping()); // hidden: no timer runs
        edit.show();
        QVERIFY(edit.isStepping());
        fire(&edit, "stepTimer");
        // One step ends stepping and starts the pause. The pause's timeout then restarts stepping.
        QVERIFY(!edit.isStepping());
        fire(&edit, "pauseTimer");
        QVERIFY(edit.isStepping());
        QCOMPARE(edit.verticalScrollBar()->value(), 0);
        edit.hide();
        QVERIFY(!edit.isStepping());
    }

    void autoScrollGoesDownPausesAndReturns()
    {
        AutoScrollLineEdit edit;
        // Only 40 pixels tall, while six copies of the line give a scroll range above 2. That is
        // enough to reach both ends and take two steps back.
        edit.resize(161, 40);
        edit.show();
        edit.setText(QStringLiteral("Строка текста уведомления, которая не помещается. ").repeated(6));
        QScrollBar *bar = edit.verticalScrollBar();
        QVERIFY(bar->maximum() > 2);

        fire(&edit, "stepTimer"); // at the top: pause
        QVERIFY(!edit.isStepping());
        fire(&edit, "pauseTimer");
        // The end of the pause takes the first step down, from 0 to 1.
        QCOMPARE(bar->value(), 1);
        QVERIFY(edit.isDownward());
        // Steps of one up to the maximum. The extra step that follows finds the bottom and pauses.
        while (bar->value() < bar->maximum())
            fire(&edit, "stepTimer");
        fire(&edit, "stepTimer"); // at the bottom: pause
        QVERIFY(!edit.isStepping());
        fire(&edit, "pauseTimer");
        // After the bottom pause the direction flips: the first step goes up one, and the next
        // goes up one more.
        QCOMPARE(bar->value(), bar->maximum() - 1);
        QVERIFY(!edit.isDownward());
        fire(&edit, "stepTimer");
        QCOMPARE(bar->value(), bar->maximum() - 2);
    }
};

QTEST_MAIN(TestFormWidgets)
#include "TestFormWidgets.moc"
