/*
 * A dialog for choosing a date, a time and a reason; after `exec` the caller reads them through
 * the three getters. The constructor restyles the toolkit's calendar by finding its inner children
 * by object name. Each lookup is checked, so a child that is not found is simply left unstyled.
 * `accept` refuses an empty reason: it raises a notice over the dialog and keeps it open.
 */
#include "dialogs/CalendarForm.h"

#include "client/Notifier.h"
#include "model/NoticeText.h"
#include "model/NotificationType.h"
#include "ui_CalendarForm.h"

#include <QDebug>
#include <QIcon>
#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>

namespace {

// One pixmap serves the normal, hover and selected states, so the arrow does not change look when
// hovered or pressed.
QIcon arrowIcon(const QString &path)
{
    const QPixmap picture(path);
    QIcon icon;
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Selected})
        icon.addPixmap(picture, mode);
    return icon;
}

} // namespace

CalendarForm::CalendarForm(QWidget *parent)
    : AbstractVelmoraForm(parent)
    , m_ui(std::make_unique<Ui::CalendarForm>())
{
    qDebug() << "CalendarForm CalendarForm";
    setObjectName(QStringLiteral("CalendarForm"));
    // The font is kept so that it can be put back on the calendar's parts after its style sheet is
    // set.
    const QFont fixedFont = useFixedFont(this, 10);
    m_ui->setupUi(this);
    // The application style sheet's accent button.
    m_ui->pbOk->setObjectName(QStringLiteral("pbVelmora"));
    // Both buttons share one name. The clicks are still connected below through `m_ui`'s pointers,
    // which renaming does not change.
    m_ui->pbCancel->setObjectName(QStringLiteral("pbVelmora"));

    QCalendarWidget *calendar = m_ui->calendarWidget;
    calendar->setLocale(QLocale(QLocale::Russian));
    for (Qt::DayOfWeek day : {Qt::Saturday, Qt::Sunday}) {
        // Starts from the existing format so that only the colour of Saturday and Sunday changes.
        QTextCharFormat weekend = calendar->weekdayTextFormat(day);
        weekend.setForeground(QColor(249, 156, 0));
        calendar->setWeekdayTextFormat(day, weekend);
    }
    // The toolkit's month arrows show icons only; a screen reader needs words.
    const struct
    {
        const char *name;
        QString text;
    } arrows[] = {{"qt_calendar_prevmonth", QStringLiteral("Предыдущий месяц")},
                  {"qt_calendar_nextmonth", QStringLiteral("Следующий месяц")}};
    for (const auto &arrow : arrows) {
        // A child that is not found yields null, and that arrow keeps no label.
        if (auto *button = calendar->findChild<QToolButton *>(QLatin1String(arrow.name))) {
            button->setAccessibleName(arrow.text);
            button->setToolTip(arrow.text);
        }
    }
    // The day grid lets the dialog's picture through.
    calendar->setAutoFillBackground(false);
    if (auto *days = calendar->findChild<QTableView *>(QStringLiteral("qt_calendar_calendarview"))) {
        QPalette palette = days->palette();
        // Clearing both base roles in every colour group lets the picture painted by
        // `AbstractVelmoraForm::paintEvent` show through rows and alternating rows alike.
        palette.setBrush(QPalette::All, QPalette::Base, Qt::transparent);
        palette.setBrush(QPalette::All, QPalette::AlternateBase, Qt::transparent);
        days->setPalette(palette);
    }
    // Month and year change through the arrows only.
    if (auto *month = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_monthbutton"))) {
        month->setEnabled(false);
        // Removing the menu, together with disabling the button, means a click opens no month
        // list; the fixed width keeps the layout steady from month to month.
        month->setMenu(nullptr);
        month->setFixedWidth(60);
    }
    if (auto *year = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_yearbutton")))
        year->setEnabled(false);
    if (auto *previous = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_prevmonth")))
        previous->setIcon(arrowIcon(QStringLiteral(":/icons/res/icons/pbarrow_left.png")));
    if (auto *next = calendar->findChild<QToolButton *>(QStringLiteral("qt_calendar_nextmonth")))
        next->setIcon(arrowIcon(QStringLiteral(":/icons/res/icons/pbarrow_right.png")));
    calendar->setStyleSheet(QStringLiteral(
        "QMenu { font-size:12px; width: 150px; left: 20px;color:rgb(0, 0, 0);background-color:rgb(232, 232, 232);"
        "selection-background-color:rgb(195, 195, 195);selection-color:rgb(0, 0, 0);}"
        "QToolButton {icon-size: 48px, 48px;background-color:transparent;color:rgb(100, 100, 100);height: 15px; "
        "width: 40px;}"
        "QAbstractItemView {selection-background-color: rgb(130, 130, 130);}"
        "QTableView {color:rgb(100, 100, 100);}"));
    // Six weeks of seven days in 186 x 141 pixels. The calendar's own style
    // sheet would give its parts the application's font: each keeps this one.
    calendar->setFont(fixedFont);
    // `findChildren` searches recursively, so every nested part gets the 10 px font, not just the
    // direct children.
    for (QWidget *part : calendar->findChildren<QWidget *>())
        part->setFont(fixedFont);

    connect(m_ui->pbOk, &QPushButton::clicked, this, &CalendarForm::accept);
    connect(m_ui->pbCancel, &QPushButton::clicked, this, &CalendarForm::reject);
    // Replaces the default picture; the picture is decoded on first paint.
    setBackground(QStringLiteral(":/images/res/images/kalendar_fon.png"));
    // The frameless window shows no title bar, but the title still names the window to the
    // desktop.
    setWindowTitle(m_ui->lbTitle->text());
}

CalendarForm::~CalendarForm() = default;

QDate CalendarForm::selectedDate() const
{
    qDebug() << "CalendarForm selectedDate";
    // Read straight from the widgets, so the value stays readable after `exec` for as long as the
    // dialog exists.
    return m_ui->calendarWidget->selectedDate();
}

QTime CalendarForm::selectedTime() const
{
    qDebug() << "CalendarForm selectedTime";
    return m_ui->timeEdit->time();
}

QString CalendarForm::getReason() const
{
    qDebug() << "CalendarForm getReason";
    return m_ui->reasonTextEdit->toPlainText();
}

void CalendarForm::accept()
{
    qDebug() << "CalendarForm accept";
    // Trimming treats a reason of only spaces or line breaks as missing. For example, "  \n" trims
    // to empty, the notice is raised, and `exec` does not return.
    if (m_ui->reasonTextEdit->toPlainText().trimmed().isEmpty()) {
        Notifier::raiseOver(this, NoticeText::deadlineReasonMissing(), Message);
        return;
    }
    // Only this call closes the dialog with acceptance; it is reached only when the reason is
    // non-empty.
    AbstractVelmoraForm::accept();
}
