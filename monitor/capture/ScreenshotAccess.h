#pragma once

#include "platform/ScreenGrabber.h"

#include <QImage>
#include <QObject>

#include <functional>

/// Takes the screenshots of a recording, as far as the desktop allows them.
///
/// Where the desktop asks the user before it hands out a picture (GNOME's
/// portal asks once and stores the answer), the question must come while
/// the user is there: when recording starts, not at the first screenshot,
/// minutes later, when the user is in another window and the question goes
/// unanswered. So recordingStarted() asks at once unless the desktop is
/// known to allow screenshots; that picture is not sent, so the screenshots
/// that are sent keep their spacing.
///
/// A refusal holds until recording starts again: the desktop is not asked
/// at every screenshot. Refused and unanswered are each told to the user
/// once per run, with what to do. None of this holds up a minute.
class ScreenshotAccess : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    /// Recording (re)started: a refusal is forgotten, and the desktop is
    /// asked now when its answer is not known to be yes.
    void recordingStarted();

    /// Takes a picture and hands it to \a done when there is one, or a null
    /// image when the grab failed (refused and unanswered grabs are told to
    /// the user here instead). After a refusal nothing is grabbed.
    void grab(std::function<void(const QImage &)> done);

private:
    /// Keeps what \a outcome says of the desktop's answer, and tells the
    /// user of a refusal or an unanswered question.
    void learn(ScreenGrabber::Outcome outcome);

    bool m_allowed = false; ///< a picture came in this run
    bool m_refused = false; ///< since recording started
    bool m_asking = false;  ///< the question of recordingStarted() is out
    bool m_toldRefused = false;
    bool m_toldUnanswered = false;
};
