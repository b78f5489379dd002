/*
 * Puts a filter into Qt's message chain that keeps connection warnings and forwards everything.
 * The handler is a plain function, so its state is shared by the whole file and the records
 * outlive the guard until reset.
 */
#include "connectWarningGuard.h"

#include <QtGlobal>

namespace {

// Holds a single handler, so only one guard may exist at a time.
QtMessageHandler previousHandler = nullptr;
QStringList recorded;

void recordConnectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.contains(QLatin1String("QObject::connect")))
        recorded.append(text);
    if (previousHandler)
        previousHandler(type, context, text);
}

} // namespace

ConnectWarningGuard::ConnectWarningGuard()
{
    previousHandler = qInstallMessageHandler(recordConnectWarnings);
}

ConnectWarningGuard::~ConnectWarningGuard()
{
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}

QStringList ConnectWarningGuard::warnings()
{
    return recorded;
}

void ConnectWarningGuard::reset()
{
    recorded.clear();
}
