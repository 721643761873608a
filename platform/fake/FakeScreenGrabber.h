#pragma once

#include "platform/ScreenGrabber.h"

#include <vector>

/// A screen grabber that tests answer by hand: each grab hands over \a image
/// at once (Taken, or Failed when it is null), or, when \a deferred, waits
/// in \a waiting until the test calls answer(). \a storedPermission is what
/// permission() reports.
class FakeScreenGrabber : public ScreenGrabber
{
public:
    QString description() const override { return QStringLiteral("a fake set by the test"); }

    void grab(Callback done) override
    {
        ++grabs;
        if (deferred)
            waiting.push_back(std::move(done));
        else
            done(image, image.isNull() ? Outcome::Failed : Outcome::Taken);
    }

    Permission permission() override { return storedPermission; }

    /// Answers the oldest waiting grab with \a answer and \a outcome.
    void answer(const QImage &answer, Outcome outcome = Outcome::Taken)
    {
        Callback done = std::move(waiting.front());
        waiting.erase(waiting.begin());
        done(answer, outcome);
    }

    QImage image;
    bool deferred = false;
    Permission storedPermission = Permission::NotNeeded;
    int grabs = 0;
    std::vector<Callback> waiting;
};
