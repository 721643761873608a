#pragma once

#include "platform/ProcessList.h"

#include <QSet>

/// A process table the test fills by hand with the paths of the executable
/// files that run.
class FakeProcessList : public ProcessList
{
public:
    bool isRunning(const QString &path) const override { return running.contains(path); }

    QSet<QString> running;
};
