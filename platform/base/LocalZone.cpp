#include "LocalZone.h"

#include <QByteArray>
#include <QtGlobal>

void LocalZone::readOnce()
{
    // The C library's and Qt's own name for "the system's zone".
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", QByteArrayLiteral(":/etc/localtime"));
}
