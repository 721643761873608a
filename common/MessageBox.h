#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>

/// The programs' message boxes, with buttons that speak Russian as the rest
/// of the windows do, and a seam for tests: answers set in advance are
/// given without showing a box, so that a test never waits on a box that
/// does not come, and sees which boxes were asked.
namespace MessageBox {

/// Shows a box and returns the button the user pressed (or the next answer
/// set, without showing anything).
QMessageBox::StandardButton ask(QMessageBox::Icon icon, const QString &title, const QString &text,
                                QMessageBox::StandardButtons buttons, QWidget *parent = nullptr);

/// Tests: the next box asked is answered with \a answer. Answers queue up.
void setNextAnswer(QMessageBox::StandardButton answer);

/// A box answered through setNextAnswer().
struct Asked
{
    QString title;
    QString text;
};
/// The boxes answered through setNextAnswer() since the last call, in
/// order; the answers not used are dropped.
QList<Asked> takeAsked();

} // namespace MessageBox
