#pragma once

#include "platform/ScreenGrabber.h"

#include <vector>

/// A screen grabber that tests answer by hand: each grab hands over \a image
/// at once, or, when \a deferred, waits in \a waiting until the test calls
/// answer().
class FakeScreenGrabber : public ScreenGrabber
{
public:
    QString description() const override { return QStringLiteral("a fake set by the test"); }

    void grab(std::function<void(const QImage &)> done) override
    {
        ++grabs;
        if (deferred)
            waiting.push_back(std::move(done));
        else
            done(image);
    }

    /// Answers the oldest waiting grab with \a answer.
    void answer(const QImage &answer)
    {
        std::function<void(const QImage &)> done = std::move(waiting.front());
        waiting.erase(waiting.begin());
        done(answer);
    }

    QImage image;
    bool deferred = false;
    int grabs = 0;
    std::vector<std::function<void(const QImage &)>> waiting;
};
