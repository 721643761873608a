/*
 * Turns the store's callback-based calls into one blocking call, for callers that cannot return to
 * the event loop.
 */
#include "platform/SecretStore.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <optional>

SecretStore::Answer SecretStore::waitFor(const std::function<void(const Callback &done)> &call, int timeoutMs)
{
    // The answer may come after the wait gave up: it then has no loop to end.
    const auto answer = std::make_shared<std::optional<Answer>>();
    QEventLoop loop;
    const QPointer<QEventLoop> waiting(&loop);
    call([answer, waiting](const Answer &given) {
        *answer = given;
        if (waiting)
            waiting->quit();
    });
    // An answer given inside call arrives before the loop runs, and quitting a loop that is not
    // running ends nothing, so the answer is checked before waiting.
    if (!answer->has_value()) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (answer->has_value())
        return **answer;
    // Integer division: a 2500 ms timeout reads as "2 s".
    return {Result::Unavailable, QString(), QStringLiteral("no answer within %1 s").arg(timeoutMs / 1000)};
}
