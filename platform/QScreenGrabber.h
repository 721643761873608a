#pragma once

#include "platform/ScreenGrabber.h"

/// The toolkit's own grab of the desktop window (id 0), which covers every
/// screen of the virtual desktop on Windows and X11: one grab of the
/// bounding rectangle takes them all.
class QScreenGrabber : public ScreenGrabber
{
public:
    QString description() const override;
    void grab(Callback done) override;
};
