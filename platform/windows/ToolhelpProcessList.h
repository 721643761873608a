#pragma once

#include "platform/ProcessList.h"

/// The running processes from a Toolhelp snapshot: those whose file name
/// matches are opened to read the full path of their image, which is
/// compared without regard to case, as Windows compares paths.
class ToolhelpProcessList : public ProcessList
{
public:
    bool isRunning(const QString &path) const override;
};
