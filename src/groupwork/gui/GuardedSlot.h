#pragma once

#include "platform/MessageReporter.h"

#include <QString>
#include <exception>

// A slot of these windows that fails (a lost connection while reading a group) reports the
// error and leaves the window open; no exception may unwind through the event loop.
template <typename Handler>
auto guardedSlot(Handler handler)
{
    return [handler](auto&&...) {
        try {
            handler();
        } catch (const std::exception& error) {
            messageReporter().showMessage(QString::fromUtf8(error.what()), QStringLiteral("Ошибка"),
                                          MessageIcon::Error);
        }
    };
}
