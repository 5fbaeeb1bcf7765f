#pragma once

#include "Encoder.h"

#include <QString>

#include <functional>
#include <memory>

class Installation;
class XmlStores;

// Chooses the backend from the configuration: Encoder "sim" (default) or "lib"; SimStore (default:
// the installation's card store; a relative path is taken from the installation folder);
// SimLatencyMs; SimLog (the sim backend's log of its calls, relative paths as SimStore; a log that
// cannot be opened, a symbolic link among them, is warned about on standard error and the encoder
// works without it); EncoderLib (the library's path, relative paths as SimStore); "pcsc" with Reader (a
// PC/SC reader's name or the start of it; empty: the first contactless reader). An unknown backend gives
// an encoder that never opens, so the program reports it as an encoder that is not connected.
// The folder of the virtual cards the configuration names (SimStore), else the installation's.
QString configuredCardStore(const std::function<QString(const QString&)>& config,
                            const Installation& installation);

std::unique_ptr<Encoder> makeEncoder(const std::function<QString(const QString&)>& config,
                                     const Installation& installation);
std::unique_ptr<Encoder> makeEncoder(const XmlStores& stores);
