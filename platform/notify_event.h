// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <functional>

class QObject;

/// An event handler that an owner assigns to a control; it receives the
/// control that fired the event.
using TNotifyEvent = std::function<void(QObject* Sender)>;
