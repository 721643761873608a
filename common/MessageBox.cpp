/*
 * Answers from a queue of preset buttons, recording each title and text, or else shows a modal
 * QMessageBox with Russian button captions. takeAsked() drains the record and drops unused
 * answers, so leftovers cannot leak into the next test.
 */
#include "common/MessageBox.h"

#include <QAbstractButton>

namespace {

QList<QMessageBox::StandardButton> &nextAnswers()
{
    static QList<QMessageBox::StandardButton> answers;
    return answers;
}

QList<MessageBox::Asked> &askedBoxes()
{
    static QList<MessageBox::Asked> asked;
    return asked;
}

} // namespace

QMessageBox::StandardButton MessageBox::ask(QMessageBox::Icon icon, const QString &title, const QString &text,
                                            QMessageBox::StandardButtons buttons, QWidget *parent)
{
    // A queued answer wins over showing a box; the first one set is the first one used.
    if (!nextAnswers().isEmpty()) {
        askedBoxes().append({title, text});
        return nextAnswers().takeFirst();
    }
    QMessageBox box(icon, title, text, buttons, parent);
    const struct
    {
        QMessageBox::StandardButton button;
        const char *text;
    } names[] = {{QMessageBox::Yes, "Да"},
                 {QMessageBox::No, "Нет"},
                 {QMessageBox::Ok, "ОК"},
                 {QMessageBox::Retry, "Повторить"},
                 {QMessageBox::Cancel, "Отмена"}};
    for (const auto &name : names) {
        // Only buttons in the requested set get a caption, since button() returns null for the
        // others.
        if (QAbstractButton *button = box.button(name.button))
            button->setText(QString::fromUtf8(name.text));
    }
    return QMessageBox::StandardButton(box.exec());
}

void MessageBox::setNextAnswer(QMessageBox::StandardButton answer)
{
    nextAnswers().append(answer);
}

QList<MessageBox::Asked> MessageBox::takeAsked()
{
    nextAnswers().clear();
    return std::exchange(askedBoxes(), {});
}
